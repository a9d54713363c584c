#pragma once
// Builds a world's ground from its description: seeded layered noise, raised at the rim, then shaped by
// stamps in order (cliffs, patches, roads and tracks, pads, water) and painted with surfaces. The same
// description gives the same heights and paint, bit for bit.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/world/heightfield.h"
#include "platform/world/world_desc.h"

namespace br {

/// Where a road crosses water: a deck along the road from one bank to the other. Its top follows the
/// road's height profile (raised at the crossing to clear the water, with ramps), so both ends are level
/// with the road.
struct BridgeSpan {
    /// Index of the road in the description, and of the deck's first point in the road's line.
    size_t road = 0;
    size_t first = 0;
    /// Centre of the deck's top, bank to bank, about 1 m apart (x, height, z), metres.
    std::vector<glm::vec3> line;
    /// The road's width, metres.
    float width = 8.0f;
};

struct TerrainBuild {
    std::shared_ptr<Heightfield> field;
    /// The centre line of each road of the description, in its order, as sampled points (x, z) about 1 m
    /// apart.
    std::vector<std::vector<glm::vec2>> roadLines;
    /// The centre line of each river of the description's water, in its order (empty for lakes).
    std::vector<std::vector<glm::vec2>> waterLines;
    /// The surface height of each water of the description, in its order, metres.
    std::vector<float> waterLevels;
    /// A bridge for every place a road (not a track: tracks ford) crosses water, in road order.
    std::vector<BridgeSpan> bridges;
};

/// The ground of `desc` (its terrain, roads, pads, patches, cliffs and water).
TerrainBuild buildTerrain(const WorldDesc& desc);

/// The height a smooth step gives between `edge0` and `edge1` (0 below edge0, 1 past edge1; edges may be
/// in either order).
float smoothStep(float edge0, float edge1, float x);

}  // namespace br
