#pragma once
// A navigation mesh: the ground a vehicle can drive on, built from NavGeometry with Recast in square
// tiles, and straight paths over it found with Detour. Ground steeper than the agent's slope, steps
// higher than its climb, places lower than its height, water and a band of the agent's radius along
// every wall are left out, so a path keeps clear of obstacles and never crosses water or a cliff.
//
//   NavGeometry g;  g.addHeightfield(world.terrain());  g.addBox(tree, size);
//   std::string error;
//   std::unique_ptr<NavMesh> mesh = NavMesh::build(g, NavSettings{}, &error);  // null: see error
//   NavMeshPath path;
//   mesh->calculatePath(from, to, path);  // path.corners: from, each turn, to

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/nav/nav_geometry.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace br {

/// The agent the mesh is built for and the grid it is built on (metres and degrees).
struct NavSettings {
    /// Grid cell across and up.
    float cellSize = 0.5f;
    float cellHeight = 0.2f;
    /// A truck: head room, half its width plus a margin, the step it drives up, the slope it climbs.
    float agentHeight = 2.0f;
    float agentRadius = 1.5f;
    float agentMaxClimb = 0.6f;
    float agentMaxSlope = 32.0f;
    /// Cells along a tile's edge.
    int tileCells = 96;
    /// Threads that build tiles at once; 0: one a core, up to 8. The mesh is the same either way.
    int threads = 0;
    /// When areaMax lies beyond areaMin on both axes, only ground inside this (x, z) box is built: a
    /// level on a vast plain needs only its own part of it.
    glm::vec2 areaMin{0.0f};
    glm::vec2 areaMax{0.0f};
};

enum class NavPathStatus {
    /// The corners lead from the start to the end.
    Complete,
    /// The end cannot be reached from the start (water, a cliff or a wall between): the corners lead to
    /// the reachable point nearest the end.
    Partial,
    /// The start or the end is off the mesh: no corners.
    Invalid,
};

/// A path's corner points, the first on the start and the last on the end (or nearest it). Kept and
/// reused across queries, so a path recomputed every frame allocates nothing after the first.
struct NavMeshPath {
    std::vector<glm::vec3> corners;
    NavPathStatus status = NavPathStatus::Invalid;
    void clear() {
        corners.clear();
        status = NavPathStatus::Invalid;
    }
};

class NavMesh {
  public:
    /// Builds the mesh of `geometry` for `settings`. Null, with the reason in `error` (when given), for
    /// empty or malformed geometry, settings out of range, a mesh larger than the tile grid can address,
    /// or a Recast or Detour failure.
    static std::unique_ptr<NavMesh> build(const NavGeometry& geometry, const NavSettings& settings,
                                          std::string* error = nullptr);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// The shortest path over all areas from `from` to `to` (world metres), as straight lines between
    /// corners; each end is taken to the nearest ground within a few metres (half the box `searchBox`
    /// each way). The status says whether the end was reached. Returns true unless Invalid.
    /// With `everyCrossing` a corner is also put where the path crosses from one polygon to the next, so
    /// that a line drawn through the corners keeps to the ground between the turns.
    bool calculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path,
                       bool everyCrossing = false) const;
    /// The nearest point of the mesh within half of `searchBox` each way of `near`, or false.
    bool nearestPoint(const glm::vec3& near, glm::vec3& on) const;
    /// How far from a query point its end may be taken to the mesh, metres (half a box's edges).
    glm::vec3 searchBox{6.0f, 10.0f, 6.0f};

    const NavSettings& settings() const { return settings_; }
    int tileCount() const { return tiles_; }
    int polygonCount() const { return polygons_; }
    /// A hash of every tile's built data: the same geometry and settings give the same value.
    uint64_t fingerprint() const { return fingerprint_; }

  private:
    NavMesh() = default;
    NavSettings settings_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    int tiles_ = 0;
    int polygons_ = 0;
    uint64_t fingerprint_ = 0;
};

}  // namespace br
