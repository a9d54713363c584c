#pragma once
// The ground as triangle meshes for drawing: square chunks of the heightfield with smooth normals and a
// colour per vertex from the surface painted there, the height and the slope. Chunks carry their bounds
// so the window can leave out those outside the view, and are drawn coarser with distance (levels of
// detail: every second, fourth or eighth sample), a chunk next to a finer one keeping the finer one's
// samples along their shared side so that no crack opens between them. Free of OpenGL; the window
// uploads them.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/world/environment.h"
#include "platform/world/heightfield.h"

namespace br {

/// 20 bytes: the normal and the colour a byte an axis, which is all the drawing resolves.
struct TerrainVertex {
    glm::vec3 position;
    /// The smooth normal's axes, -127..127 for -1..1 (the fourth byte pads).
    glm::i8vec4 normal;
    /// Red, green and blue, 0..255 for 0..1 (the fourth byte pads).
    glm::u8vec4 color;
};

struct TerrainChunk {
    /// (cellsX + 1) x (cellsZ + 1) samples, row by row along x.
    std::vector<TerrainVertex> vertices;
    int cellsX = 0, cellsZ = 0;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

struct TerrainMesh {
    /// Row by row along x: chunk (cx, cz) is chunks[cz * chunksX + cx].
    std::vector<TerrainChunk> chunks;
    int chunksX = 0, chunksZ = 0;
};

/// Levels of detail: level L keeps every 2^L-th sample.
constexpr int kTerrainLevels = 4;
/// Sides of a chunk, as bits of a side mask.
enum TerrainSide : unsigned { kSideMinX = 1u, kSideMaxX = 2u, kSideMinZ = 4u, kSideMaxZ = 8u };

/// The coarsest level a chunk of `cellsX` x `cellsZ` cells can be drawn at (it keeps a sample inside).
int coarsestTerrainLevel(int cellsX, int cellsZ);

/// Triangles (three indices into the chunk's vertices each) of a chunk of `cellsX` x `cellsZ` cells at
/// `level`, whose sides in `finerSides` border a chunk one level finer and so keep that level's samples.
/// Level 0 is every cell split along the same diagonal as the collision shape, whatever the sides.
std::vector<uint32_t> terrainIndices(int cellsX, int cellsZ, int level, unsigned finerSides = 0);

/// The level each chunk of `mesh` is drawn at seen from `eye` (in the mesh's space): 0 within `detail`
/// metres of the chunk's bounds, one level coarser at each doubling of that distance, never more than one
/// level apart from a chunk it shares a side with.
std::vector<int> terrainLevels(const TerrainMesh& mesh, glm::vec3 eye, float detail);
/// The sides of chunk `index` that border a finer chunk, for `levels` from terrainLevels.
unsigned finerTerrainSides(const TerrainMesh& mesh, const std::vector<int>& levels, size_t index);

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
