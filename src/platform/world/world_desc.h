#pragma once
// A world as data: what a world file says, checked and ready to build. Coordinates are metres on the
// ground plane: x east, z north, y up; the terrain is a square centred on the origin. Angles are degrees.

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/physics/surface.h"

namespace br {

enum class EnvironmentKind { Countryside, Jungle, RaceTrack, Desert, Snow };

/// "countryside", "jungle", "racetrack", "desert", "snow".
std::string_view environmentName(EnvironmentKind kind);
std::optional<EnvironmentKind> environmentByName(std::string_view name);

struct TerrainDesc {
    uint32_t seed = 1;
    /// Edge length of the square, metres.
    float size = 400.0f;
    /// Height samples along each edge (cells + 1); at least 3.
    int resolution = 201;
    /// Height of the noise hills above and below `baseHeight`, metres.
    float amplitude = 12.0f;
    /// Noise layers, each twice as fine and half as high as the one before (1..8).
    int octaves = 4;
    /// Size of the largest hills, metres.
    float featureSize = 160.0f;
    float baseHeight = 0.0f;
    /// Hills raised along the edge so nobody drives off the world, metres above the terrain.
    float rimHeight = 25.0f;
    /// What the ground is painted with where nothing else is.
    SurfaceKind ground = SurfaceKind::Grass;
};

/// A road or off-road track: a smooth curve through its control points, flattened across its width and
/// carved into (or built up over) the ground, with a verge that blends into the terrain.
struct RoadDesc {
    std::string name;
    std::vector<glm::vec2> points;  // (x, z); at least two
    float width = 8.0f;
    SurfaceKind surface = SurfaceKind::Asphalt;
    /// Joins the last point back to the first.
    bool closed = false;
    /// Width of the blend into the terrain on each side, metres.
    float verge = 6.0f;
    /// Tracks follow the ground more closely than roads (less smoothing of the height along them).
    bool track = false;
    /// Bank of the road across its width at bends, degrees at most (0: flat across).
    float bank = 0.0f;
};

/// A flat round pad (spawn, pick-up, destination, garage).
struct PadDesc {
    std::string name;
    glm::vec2 center{0.0f};
    float radius = 10.0f;
    SurfaceKind surface = SurfaceKind::Dirt;
    /// Height of the pad; the ground under its centre when absent.
    std::optional<float> height;
};

/// Ground painted with a surface (a mud hole, a sand patch, an ice sheet); `sink` lowers it, metres.
struct PatchDesc {
    glm::vec2 center{0.0f};
    float radius = 10.0f;
    SurfaceKind surface = SurfaceKind::Mud;
    float sink = 0.0f;
};

/// A steep step in the ground: the ground within `radius` of the centre is raised by `height` with a
/// near-vertical edge.
struct CliffDesc {
    glm::vec2 center{0.0f};
    float radius = 30.0f;
    float height = 10.0f;
};

enum class WaterShape { Lake, River };

/// Still water with a flat surface at `level`; the bed below is carved `depth` metres deep. A lake is a
/// disc of `radius`; a river follows `points` with `width`. Without a level, a lake's surface lies a little
/// below the ground at its centre and a river's a little below the lowest ground along it.
struct WaterDesc {
    std::string name;
    WaterShape shape = WaterShape::Lake;
    glm::vec2 center{0.0f};
    float radius = 20.0f;
    std::vector<glm::vec2> points;
    float width = 10.0f;
    std::optional<float> level;
    float depth = 2.0f;
    /// Density of the water, kg/m^3, and drag on bodies in it, per second.
    float density = 1000.0f;
    float drag = 3.0f;
};

enum class PropKind { Tree, Palm, Pine, Rock, Bush, Fence, Pole, House, Barn, Bridge, Cactus, Tyre };
inline constexpr int kPropKindCount = 12;

std::string_view propName(PropKind kind);
std::optional<PropKind> propByName(std::string_view name);

/// Props scattered in a rectangle by density and seed, kept off roads, pads and water.
struct PropFieldDesc {
    PropKind kind = PropKind::Tree;
    glm::vec2 center{0.0f};
    glm::vec2 size{100.0f};
    /// Props per 1000 m^2 (before the quality level thins them).
    float density = 2.0f;
    uint32_t seed = 1;
    float minScale = 0.8f, maxScale = 1.3f;
};

/// One prop placed by hand (a barn, a bridge); its base sits on the ground unless `height` is given.
struct PropDesc {
    PropKind kind = PropKind::House;
    glm::vec2 at{0.0f};
    float yaw = 0.0f;
    float scale = 1.0f;
    std::optional<float> height;
};

/// A named place scenes look up: a point with a heading, or a box (trigger zones, fail zones).
struct MarkerDesc {
    std::string name;
    glm::vec2 at{0.0f};
    /// Above the ground at `at`, metres (markers sit on the ground by default).
    float above = 0.0f;
    float yaw = 0.0f;
    /// Full edge lengths of a box marker; absent for a point.
    std::optional<glm::vec3> box;
};

struct WorldDesc {
    /// Most roads a world may have, and most metres of road in all (along their points): what a world's
    /// ground is built from in a second or two at most, many times what a level needs.
    static constexpr size_t kMaxRoads = 100;
    static constexpr float kMaxRoadMetres = 40000.0f;

    std::string name;
    EnvironmentKind environment = EnvironmentKind::Countryside;
    TerrainDesc terrain;
    std::vector<RoadDesc> roads;
    std::vector<PadDesc> pads;
    std::vector<PatchDesc> patches;
    std::vector<CliffDesc> cliffs;
    std::vector<WaterDesc> water;
    std::vector<PropFieldDesc> propFields;
    std::vector<PropDesc> props;
    std::vector<MarkerDesc> markers;
};

}  // namespace br
