#include "platform/world/terrain_mesh.h"

#include <algorithm>

#include "platform/world/noise.h"
#include "platform/world/terrain_builder.h"

namespace br {
namespace {

glm::vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

}  // namespace

glm::vec3 groundColor(const Heightfield& f, const Environment& env, int i, int j, float lo, float hi) {
    const SurfaceKind s = f.surfaceSample(i, j);
    glm::vec3 c = rgb(env.ground[static_cast<size_t>(s)]);
    const glm::vec3 p = f.point(i, j);
    // Broad blotches and fine speckle keep large areas from looking flat.
    const float blotch = noise::gradient(p.x / 23.0f, p.z / 23.0f, 991u);
    const float speckle = noise::unit(static_cast<uint32_t>(i), static_cast<uint32_t>(j), 5u) - 0.5f;
    c *= 1.0f + 0.10f * blotch + 0.06f * speckle;
    if (f.useSample(i, j) == GroundUse::Free) {
        // The top fifth of the heights takes on the environment's peak tint.
        const float t = hi > lo ? smoothStep(lo + 0.8f * (hi - lo), hi, p.y) : 0.0f;
        c = glm::mix(c, rgb(env.peak), 0.7f * t);
    }
    return glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
}

std::shared_ptr<const TerrainMesh> buildTerrainMesh(const Heightfield& f, const Environment& env,
                                                    int chunkCells) {
    auto mesh = std::make_shared<TerrainMesh>();
    const int cells = f.resolution() - 1;
    chunkCells = std::max(chunkCells, 1);
    const float lo = f.minHeight(), hi = f.maxHeight();
    for (int cj = 0; cj < cells; cj += chunkCells)
        for (int ci = 0; ci < cells; ci += chunkCells) {
            TerrainChunk chunk;
            const int ni = std::min(chunkCells, cells - ci), nj = std::min(chunkCells, cells - cj);
            chunk.vertices.reserve(static_cast<size_t>((ni + 1) * (nj + 1)));
            chunk.boundsMin = glm::vec3(1e30f);
            chunk.boundsMax = glm::vec3(-1e30f);
            for (int j = 0; j <= nj; ++j)
                for (int i = 0; i <= ni; ++i) {
                    const int gi = ci + i, gj = cj + j;
                    TerrainVertex v{f.point(gi, gj), f.sampleNormal(gi, gj),
                                    groundColor(f, env, gi, gj, lo, hi)};
                    chunk.boundsMin = glm::min(chunk.boundsMin, v.position);
                    chunk.boundsMax = glm::max(chunk.boundsMax, v.position);
                    chunk.vertices.push_back(v);
                }
            const auto row = static_cast<uint32_t>(ni + 1);
            chunk.indices.reserve(static_cast<size_t>(ni * nj * 6));
            for (int j = 0; j < nj; ++j)
                for (int i = 0; i < ni; ++i) {
                    const uint32_t a = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
                    const uint32_t b = a + 1, c = a + row, d = c + 1;
                    // (x0,z0) (x0,z1) (x1,z0) and (x1,z0) (x0,z1) (x1,z1): the collision shape's split.
                    chunk.indices.insert(chunk.indices.end(), {a, c, b, b, c, d});
                }
            mesh->chunks.push_back(std::move(chunk));
        }
    return mesh;
}

}  // namespace br
