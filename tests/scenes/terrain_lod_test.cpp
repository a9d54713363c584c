// The ground's levels of detail on the shipped worlds: chunks near the camera keep every sample, far ones
// come coarser, neighbours are never more than a level apart, and wherever two chunks of different
// levels meet both draw the same heights along their shared side (no crack to see the sky through).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/runtime.h"
#include "platform/world/environment.h"
#include "platform/world/terrain_builder.h"
#include "platform/world/terrain_mesh.h"
#include "platform/world/world_desc.h"
#include "scenes/content.h"
#include "scenes/world_content.h"

namespace br {
namespace {

float boundsDistance(const TerrainChunk& c, glm::vec3 eye) {
    return glm::distance(eye, glm::clamp(eye, c.boundsMin, c.boundsMax));
}

// The heights a chunk draws along one of its sides: for each sample on the side that an edge of its
// triangles runs along the side from, the sample's offset along the side and where that edge ends.
std::map<int, int> sideEdges(const TerrainChunk& c, const std::vector<uint32_t>& tris, unsigned side) {
    const int row = c.cellsX + 1;
    auto onSide = [&](uint32_t v) {
        const int x = static_cast<int>(v) % row, z = static_cast<int>(v) / row;
        switch (side) {
            case kSideMinX:
                return x == 0 ? z : -1;
            case kSideMaxX:
                return x == c.cellsX ? z : -1;
            case kSideMinZ:
                return z == 0 ? x : -1;
            default:
                return z == c.cellsZ ? x : -1;
        }
    };
    std::map<int, int> edges;
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = onSide(tris[t + static_cast<size_t>(k)]), b = onSide(tris[t + (k + 1) % 3]);
            if (a >= 0 && b >= 0 && a != b) edges[std::min(a, b)] = std::max(a, b);
        }
    return edges;
}

// The height drawn at `at` (in cells along the side) from the side's edges.
float heightAlong(const TerrainChunk& c, const std::map<int, int>& edges, unsigned side, float at) {
    auto vertex = [&](int k) {
        const bool alongX = side == kSideMinZ || side == kSideMaxZ;
        const int fixed = side == kSideMaxX ? c.cellsX : side == kSideMaxZ ? c.cellsZ : 0;
        const int x = alongX ? k : fixed, z = alongX ? fixed : k;
        return c.vertices[static_cast<size_t>(z * (c.cellsX + 1) + x)].position.y;
    };
    auto it = edges.upper_bound(static_cast<int>(std::floor(at)));
    if (it != edges.begin()) --it;
    const float t = (at - static_cast<float>(it->first)) / static_cast<float>(it->second - it->first);
    return vertex(it->first) + (vertex(it->second) - vertex(it->first)) * t;
}

class TerrainLod : public ::testing::Test {
  protected:
    TerrainLod() {
        loadWorldContent(contentDir());
        const WorldDesc& desc = *worldNamed("countryside");
        build = buildTerrain(desc);
        mesh = buildTerrainMesh(*build.field, environmentOf(desc.environment));
    }
    Runtime rt;
    TerrainBuild build;
    std::shared_ptr<const TerrainMesh> mesh;
};

TEST_F(TerrainLod, NearChunksKeepEverySampleAndFarOnesComeCoarser) {
    ASSERT_EQ(mesh->chunks.size(), static_cast<size_t>(mesh->chunksX * mesh->chunksZ));
    // The camera over the spawn pad, a little behind and above the truck.
    const glm::vec3 eye{0.0f, build.field->heightAt(0.0f, -181.0f) + 3.5f, -181.0f};
    const std::vector<int> levels = terrainLevels(*mesh, eye, 60.0f);
    int coarse = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        const TerrainChunk& c = mesh->chunks[k];
        const float d = boundsDistance(c, eye);
        if (d < 60.0f) {
            EXPECT_EQ(levels[k], 0) << "chunk " << k << " at " << d << " m";
        }
        // Never coarser than its distance asks, and the farthest as coarse as the chunk allows.
        const int byDistance = d < 60.0f ? 0 : d < 120.0f ? 1 : d < 240.0f ? 2 : 3;
        EXPECT_LE(levels[k], std::min(byDistance, coarsestTerrainLevel(c.cellsX, c.cellsZ)));
        if (d > 300.0f) {
            EXPECT_EQ(levels[k], coarsestTerrainLevel(c.cellsX, c.cellsZ)) << "chunk " << k;
        }
        coarse += levels[k] > 0 ? 1 : 0;
    }
    EXPECT_GT(coarse, static_cast<int>(levels.size()) / 2) << "most of the world is far from the spawn";
    // Neighbours at most one level apart.
    for (int z = 0; z < mesh->chunksZ; ++z)
        for (int x = 0; x + 1 < mesh->chunksX; ++x) {
            EXPECT_LE(std::abs(levels[static_cast<size_t>(z * mesh->chunksX + x)] -
                               levels[static_cast<size_t>(z * mesh->chunksX + x + 1)]),
                      1);
            EXPECT_LE(std::abs(levels[static_cast<size_t>(x * mesh->chunksX + z)] -
                               levels[static_cast<size_t>((x + 1) * mesh->chunksX + z)]),
                      1);
        }
    // Without detail every chunk keeps every sample; from the far corner the spawn's chunk comes coarse.
    for (int l : terrainLevels(*mesh, eye, 0.0f)) EXPECT_EQ(l, 0);
    size_t spawnChunk = levels.size();
    for (size_t k = 0; k < levels.size(); ++k) {
        const TerrainChunk& c = mesh->chunks[k];
        if (eye.x >= c.boundsMin.x && eye.x <= c.boundsMax.x && eye.z >= c.boundsMin.z &&
            eye.z <= c.boundsMax.z)
            spawnChunk = k;
    }
    ASSERT_LT(spawnChunk, levels.size());
    EXPECT_GT(terrainLevels(*mesh, {230.0f, 40.0f, 230.0f}, 60.0f)[spawnChunk], 0);
}

TEST_F(TerrainLod, ChunksOfDifferentLevelsDrawTheSameHeightsAlongTheirSharedSide) {
    int mixed = 0;
    for (const glm::vec3 eye :
         {glm::vec3{0.0f, 4.0f, -181.0f}, glm::vec3{-150.0f, 30.0f, 120.0f}, glm::vec3{10.0f, 2.0f, 10.0f}}) {
        const std::vector<int> levels = terrainLevels(*mesh, eye, 60.0f);
        std::vector<std::vector<uint32_t>> tris;
        for (size_t k = 0; k < levels.size(); ++k)
            tris.push_back(terrainIndices(mesh->chunks[k].cellsX, mesh->chunks[k].cellsZ, levels[k],
                                          finerTerrainSides(*mesh, levels, k)));
        auto check = [&](size_t a, unsigned sideA, size_t b, unsigned sideB) {
            const TerrainChunk &ca = mesh->chunks[a], &cb = mesh->chunks[b];
            const std::map<int, int> ea = sideEdges(ca, tris[a], sideA), eb = sideEdges(cb, tris[b], sideB);
            EXPECT_EQ(ea, eb) << "chunks " << a << " (level " << levels[a] << ") and " << b << " (level "
                              << levels[b] << ") split their side differently";
            const int cells = (sideA == kSideMaxX) ? ca.cellsZ : ca.cellsX;
            ASSERT_FALSE(ea.empty());
            EXPECT_EQ(ea.begin()->first, 0);
            EXPECT_EQ(ea.rbegin()->second, cells) << "the side is drawn to its end";
            for (float at = 0.0f; at <= static_cast<float>(cells); at += 0.25f)
                EXPECT_EQ(heightAlong(ca, ea, sideA, at), heightAlong(cb, eb, sideB, at))
                    << "chunks " << a << " and " << b << ", " << at << " cells along";
            mixed += levels[a] != levels[b] ? 1 : 0;
        };
        const int w = mesh->chunksX;
        for (int z = 0; z < mesh->chunksZ; ++z)
            for (int x = 0; x < w; ++x) {
                const auto k = static_cast<size_t>(z * w + x);
                if (x + 1 < w) check(k, kSideMaxX, k + 1, kSideMinX);
                if (z + 1 < mesh->chunksZ) check(k, kSideMaxZ, k + static_cast<size_t>(w), kSideMinZ);
            }
    }
    EXPECT_GT(mixed, 10) << "sides between chunks of different levels were looked at";
}

}  // namespace
}  // namespace br
