#pragma once
// The navigation mesh of a scene. One NavMeshSurface per scene builds the mesh from what stands in it
// when it starts (or at the first path asked for, whichever comes first): the terrain of every world
// with its solid props, every static solid collider (no body on its object or above it), and water as
// ground no path crosses. Moving bodies (vehicles, trailers, cargo) are left out.
//
//   auto* nav = GameObject::create("NavMesh")->addComponent<NavMeshSurface>();
//   nav->settings.areaMin = {-100, -100}; nav->settings.areaMax = {100, 300};   // optional
//   NavMeshPath path;                                                          // kept and reused
//   NavMeshSurface::calculatePath(from, to, path);   // false and no corners without a mesh or a way

#include <memory>

#include "platform/core/component.h"
#include "platform/nav/nav_mesh.h"

namespace br {

/// The ground of the loaded scenes as navigation geometry (see NavMeshSurface); free ground of a world's
/// terrain steeper than `freeMaxSlope` degrees is left unwalkable.
NavGeometry gatherSceneGeometry(float freeMaxSlope = 90.0f);

class NavMeshSurface : public Copyable<NavMeshSurface> {
  public:
    NavSettings settings;
    /// False: built at the first path asked for instead of when the scene starts (a scene that may never
    /// ask does not pay for it).
    bool bakeOnStart = true;
    /// Free ground of a world's terrain (off its roads, tracks and pads) walkable only up to this slope,
    /// degrees; `settings.agentMaxSlope` still holds everywhere.
    float freeGroundMaxSlope = 90.0f;

    void start() override;
    /// Builds the mesh from the scene as it stands now, replacing the last one; false (and an error in
    /// the log) when nothing walkable was found. Safe to call again after the scene changed.
    bool bake();
    /// The built mesh (shared with copies), or null before a bake or after a failed one.
    const NavMesh* mesh() const { return mesh_.get(); }
    bool baked() const { return tried_; }

    /// The first active surface of the loaded scenes, or null.
    static NavMeshSurface* current();
    /// A path over the current surface's mesh (built first when it has not been): see
    /// NavMesh::calculatePath. False with no corners when the scene has no mesh.
    static bool calculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path,
                              bool everyCrossing = false);

  private:
    std::shared_ptr<const NavMesh> mesh_;
    bool tried_ = false;
};

}  // namespace br
