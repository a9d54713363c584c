#pragma once
// A top-down picture of a world drawn from its own data, for a map: the ground in the colours it is drawn
// in (shaded by its slopes), the water, and the roads and tracks over both (a bridge shows as road).
// North (+Z) is up: the picture's top row is the world's largest z.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/render/texture.h"

namespace br {

class World;

/// The map's own colours for what it marks (the ground keeps the world's).
namespace mapcolors {
inline constexpr Color kRoad{0.30f, 0.30f, 0.33f, 1.0f};
inline constexpr Color kTrack{0.52f, 0.38f, 0.22f, 1.0f};
inline constexpr Color kWater{0.16f, 0.40f, 0.82f, 1.0f};
/// Beyond the world's edge.
inline constexpr Color kOutside{0.10f, 0.12f, 0.14f, 1.0f};
}  // namespace mapcolors

/// A road drawn on a map: its centre line (x, z), width in metres and kind.
struct MapRoad {
    std::vector<glm::vec2> line;
    float width = 8.0f;
    bool track = false;
    bool closed = false;
};

struct WorldMap {
    std::shared_ptr<const Texture> picture;
    /// World (x, z) of the picture's south-west corner and its north-east one.
    glm::vec2 min{0.0f}, max{0.0f};
    float metresPerTexel = 1.0f;

    /// The texel (column, row from the top) over world (x, z); false off the picture.
    bool texelAt(glm::vec2 xz, int& column, int& row) const;
    /// The picture's colour (0xRRGGBBAA, as Texture::filled takes it) over world (x, z); kOutside's off it.
    std::uint32_t colorAt(glm::vec2 xz) const;
};

/// A colour as 0xRRGGBBAA, 8 bits each.
std::uint32_t packColor(Color c);

/// The map of a built world, `metresPerTexel` metres to a texel.
std::shared_ptr<const WorldMap> mapOfWorld(const World& world, float metresPerTexel = 1.0f);

/// The map of a plain field of one `ground` colour from `min` to `max` (world x, z) with `roads` on it.
std::shared_ptr<const WorldMap> mapOfField(Color ground, glm::vec2 min, glm::vec2 max,
                                           const std::vector<MapRoad>& roads, float metresPerTexel = 1.0f);

}  // namespace br
