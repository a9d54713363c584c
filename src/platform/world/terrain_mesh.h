#pragma once
// The ground as triangle meshes for drawing: square chunks of the heightfield with smooth normals and a
// colour per vertex from the surface painted there, the height and the slope. Chunks carry their bounds
// so the window can leave out those outside the view. Free of OpenGL; the window uploads them.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/world/environment.h"
#include "platform/world/heightfield.h"

namespace br {

struct TerrainVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec3 color;
};

struct TerrainChunk {
    std::vector<TerrainVertex> vertices;
    /// Every three indices make a triangle, split along the same diagonal as the collision shape.
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

struct TerrainMesh {
    std::vector<TerrainChunk> chunks;
};

/// The colour the ground is drawn in at sample (i, j) of `field` (heights from `lo` to `hi`): the
/// surface's colour from `env`'s palette, mottled, the highest free ground tinted towards the peaks'.
glm::vec3 groundColor(const Heightfield& field, const Environment& env, int i, int j, float lo, float hi);

/// Meshes of `field` in chunks of `chunkCells` x `chunkCells` cells, coloured from `env`'s palette.
std::shared_ptr<const TerrainMesh> buildTerrainMesh(const Heightfield& field, const Environment& env,
                                                    int chunkCells = 32);

/// Draws a terrain mesh at its object's transform (the window does; headless nothing is drawn).
class TerrainRenderer : public Component {
  public:
    std::shared_ptr<const TerrainMesh> mesh;
};

}  // namespace br
