/*
 * Cuts a heightfield into rectangular chunks of vertices and works out which triangles draw a
 * chunk at a given coarseness. A chunk's vertices stay the same at every level; a coarser level
 * only skips samples through its indices. terrainLevels chooses levels by distance,
 * finerTerrainSides turns them into side bits for one chunk, and terrainIndices uses those bits to
 * close the seam. The coarser chunk does the stitching, and this works only because neighbours are
 * kept at most one level apart. Chunks lie row by row along x, so chunk (x, z) has index z *
 * chunksX + x.
 */
#include "platform/world/terrain_mesh.h"

#include <algorithm>

#include "platform/world/noise.h"
#include "platform/world/terrain_builder.h"

namespace br {
namespace {

glm::vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

// Sample offsets 0, step, 2 step, ... along `cells` cells, the last one always included.
std::vector<int> steps(int cells, int step) {
    std::vector<int> out;
    // With 10 cells and step 4 this gives 0, 4, 8, 10, so the last interval may be shorter than
    // the step.
    for (int x = 0; x < cells; x += step) out.push_back(x);
    out.push_back(cells);
    return out;
}

// Triangles between two parallel rows of samples (a chunk's side and the row inside it), each row
// ordered along `axis`: a zip that takes the next sample from whichever row is behind. `flip` turns them
// to the winding of the grid's own triangles.
void zip(const std::vector<glm::ivec2>& outer, const std::vector<glm::ivec2>& inner, int axis, bool flip,
         int row, std::vector<uint32_t>& out) {
    auto at = [row](glm::ivec2 p) { return static_cast<uint32_t>(p.y * row + p.x); };
    size_t i = 0, j = 0;
    while (i + 1 < outer.size() || j + 1 < inner.size()) {
        // On a tie the outer row advances first. Once one row runs out the other keeps advancing,
        // which fans the remaining triangles around the finished row's last sample; an inner row
        // of a single sample therefore works too.
        const bool alongOuter =
            j + 1 >= inner.size() || (i + 1 < outer.size() && outer[i + 1][axis] <= inner[j + 1][axis]);
        // Read before either index moves, since the next line advances i or j. Each pass adds one
        // triangle, so rows of 5 and 3 samples give 4 + 2 = 6.
        const uint32_t a = at(outer[i]), b = at(inner[j]);
        const uint32_t c = alongOuter ? at(outer[++i]) : at(inner[++j]);
        if (flip)
            out.insert(out.end(), {a, c, b});
        else
            out.insert(out.end(), {a, b, c});
    }
}

}  // namespace

// The position takes 12 bytes, and the packed normal and colour 4 each. Padding or an added field
// would stop the build here.
static_assert(sizeof(TerrainVertex) == 20, "a terrain vertex is drawn from 20 bytes");

// The step must stay strictly below the shorter side, so any level above 0 has at least two
// intervals each way. A chunk 4 cells wide stops at level 1: step 2 is below 4, step 4 is not.
int coarsestTerrainLevel(int cellsX, int cellsZ) {
    const int cells = std::min(cellsX, cellsZ);
    int level = 0;
    while (level + 1 < kTerrainLevels && (1 << (level + 1)) < cells) ++level;
    return level;
}

// Indices count along rows of cellsX + 1 samples, the order in which buildTerrainMesh stores a
// chunk's vertices. An empty chunk gives no indices, and a level too coarse for the chunk is
// lowered to its coarsest.
std::vector<uint32_t> terrainIndices(int cellsX, int cellsZ, int level, unsigned finerSides) {
    std::vector<uint32_t> out;
    if (cellsX < 1 || cellsZ < 1) return out;
    level = std::clamp(level, 0, coarsestTerrainLevel(cellsX, cellsZ));
    const int step = 1 << level, row = cellsX + 1;
    const std::vector<int> xs = steps(cellsX, step), zs = steps(cellsZ, step);
    auto at = [row](int x, int z) { return static_cast<uint32_t>(z * row + x); };
    // (x0,z0) (x0,z1) (x1,z0) and (x1,z0) (x0,z1) (x1,z1): the collision shape's split.
    auto quads = [&](size_t i0, size_t i1, size_t j0, size_t j1) {
        for (size_t j = j0; j < j1; ++j)
            for (size_t i = i0; i < i1; ++i) {
                const uint32_t a = at(xs[i], zs[j]), b = at(xs[i + 1], zs[j]), c = at(xs[i], zs[j + 1]),
                               d = at(xs[i + 1], zs[j + 1]);
                out.insert(out.end(), {a, c, b, b, c, d});
            }
    };
    if (level == 0 || finerSides == 0) {
        out.reserve((xs.size() - 1) * (zs.size() - 1) * 6);
        quads(0, xs.size() - 1, 0, zs.size() - 1);
        return out;
    }
    // The inside at this level, and around it a ring that zips the inside's edge to each side: a side
    // next to a finer chunk has that chunk's samples, so both draw the same line along it.
    const size_t nx = xs.size(), nz = zs.size();  // at least 3 each (coarsestTerrainLevel)
    // With exactly 3 offsets along a direction this range is empty, and the opposite sides zip to
    // the same middle line.
    quads(1, nx - 2, 1, nz - 2);
    // The neighbour's step when it is one level finer. A larger difference would leave samples on
    // its side that this chunk's edge doesn't touch.
    const int half = std::max(step / 2, 1);
    auto outer = [&](unsigned side, bool alongX, int fixed) {
        const int cells = alongX ? cellsX : cellsZ;
        std::vector<glm::ivec2> line;
        for (int v : steps(cells, (finerSides & side) ? half : step))
            line.push_back(alongX ? glm::ivec2(v, fixed) : glm::ivec2(fixed, v));
        return line;
    };
    // Leaves out both ends, so the row runs between the ring's inner corners. Two sides meeting at
    // a chunk corner then share the edge from that corner to the nearest inner corner, without a
    // gap or an overlap.
    auto inner = [&](bool alongX, int fixed) {
        std::vector<glm::ivec2> line;
        const std::vector<int>& vs = alongX ? xs : zs;
        for (size_t k = 1; k + 1 < vs.size(); ++k)
            line.push_back(alongX ? glm::ivec2(vs[k], fixed) : glm::ivec2(fixed, vs[k]));
        return line;
    };
    // The axis is 0 for sides running along x and 1 for those along z. Opposite sides have their
    // inner row on opposite hands, so one of each pair is flipped to keep the same facing.
    zip(outer(kSideMinZ, true, 0), inner(true, zs[1]), 0, false, row, out);
    zip(outer(kSideMaxZ, true, cellsZ), inner(true, zs[nz - 2]), 0, true, row, out);
    zip(outer(kSideMinX, false, 0), inner(false, xs[1]), 1, true, row, out);
    zip(outer(kSideMaxX, false, cellsX), inner(false, xs[nx - 2]), 1, false, row, out);
    return out;
}

std::vector<int> terrainLevels(const TerrainMesh& mesh, glm::vec3 eye, float detail) {
    std::vector<int> levels(mesh.chunks.size(), 0);
    // Written as a negation so that a NaN detail also ends up at full detail.
    if (!(detail > 0.0f)) return levels;
    for (size_t k = 0; k < mesh.chunks.size(); ++k) {
        const TerrainChunk& c = mesh.chunks[k];
        // Distance to the nearest point of the chunk's box, which is 0 when the eye is inside it.
        const float d = glm::distance(eye, glm::clamp(eye, c.boundsMin, c.boundsMax));
        const int coarsest = coarsestTerrainLevel(c.cellsX, c.cellsZ);
        int level = 0;
        // The reach doubles with the level. With detail 100, a distance of 250 passes 100 and 200
        // but not 400, giving level 2 if the chunk allows it.
        for (float reach = detail; level < coarsest && d >= reach; reach *= 2.0f) ++level;
        levels[k] = level;
    }
    // Neighbours at most one level apart: coarse chunks next to fine ones come finer until none is off.
    const int w = mesh.chunksX, h = mesh.chunksZ;
    if (w <= 0 || h <= 0 || static_cast<size_t>(w) * static_cast<size_t>(h) != levels.size()) return levels;
    // Levels only ever go down, and never below 1 here because the limit is a neighbour's level
    // plus one, so the loop ends. A row of 0, 3, 3 becomes 0, 1, 2. Repeated passes are needed
    // because a lowered chunk can in turn limit neighbours already visited.
    for (bool changed = true; changed;) {
        changed = false;
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                int& l = levels[static_cast<size_t>(z * w + x)];
                for (glm::ivec2 n : {glm::ivec2(x - 1, z), glm::ivec2(x + 1, z), glm::ivec2(x, z - 1),
                                     glm::ivec2(x, z + 1)}) {
                    if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h) continue;
                    const int limit = levels[static_cast<size_t>(n.y * w + n.x)] + 1;
                    if (l > limit) {
                        l = limit;
                        changed = true;
                    }
                }
            }
    }
    return levels;
}

// The levels must be in the mesh's chunk order. Sides on the world's rim have no neighbour and
// don't count as finer; a grid or index that doesn't fit gives 0, meaning no stitching.
unsigned finerTerrainSides(const TerrainMesh& mesh, const std::vector<int>& levels, size_t index) {
    const int w = mesh.chunksX, h = mesh.chunksZ;
    if (w <= 0 || h <= 0 || index >= levels.size() || levels.size() != static_cast<size_t>(w * h)) return 0;
    const int x = static_cast<int>(index) % w, z = static_cast<int>(index) / w;
    const int own = levels[index];
    auto finer = [&](int nx, int nz) {
        return nx >= 0 && nz >= 0 && nx < w && nz < h && levels[static_cast<size_t>(nz * w + nx)] < own;
    };
    unsigned sides = 0;
    if (finer(x - 1, z)) sides |= kSideMinX;
    if (finer(x + 1, z)) sides |= kSideMaxX;
    if (finer(x, z - 1)) sides |= kSideMinZ;
    if (finer(x, z + 1)) sides |= kSideMaxZ;
    return sides;
}

// Depends on the sample's place in the whole field, and on lo and hi for the whole field, never on
// the chunk. Samples repeated along a shared chunk edge therefore get the same colour on both
// sides.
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
    // Brightening can push a channel past 1, which would not fit the byte it is later packed into.
    return glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
}

std::shared_ptr<const TerrainMesh> buildTerrainMesh(const Heightfield& f, const Environment& env,
                                                    int chunkCells) {
    auto mesh = std::make_shared<TerrainMesh>();
    const int cells = f.resolution() - 1;
    chunkCells = std::max(chunkCells, 1);
    const float lo = f.minHeight(), hi = f.maxHeight();
    for (int cj = 0; cj < cells; cj += chunkCells) {
        ++mesh->chunksZ;
        // Restarted for each row, so it ends as the number of chunks in one row rather than in the
        // whole mesh.
        mesh->chunksX = 0;
        for (int ci = 0; ci < cells; ci += chunkCells) {
            ++mesh->chunksX;
            TerrainChunk chunk;
            // The last chunk of a row or column takes what is left: 100 cells in chunks of 32 give
            // 32, 32, 32 and 4.
            const int ni = std::min(chunkCells, cells - ci), nj = std::min(chunkCells, cells - cj);
            chunk.cellsX = ni;
            chunk.cellsZ = nj;
            chunk.vertices.reserve(static_cast<size_t>((ni + 1) * (nj + 1)));
            // Starts inside out, so the first vertex sets both corners.
            chunk.boundsMin = glm::vec3(1e30f);
            chunk.boundsMax = glm::vec3(-1e30f);
            // Runs to nj and ni inclusive, since n cells need n + 1 samples. Neighbouring chunks
            // each hold their own copy of the shared edge.
            for (int j = 0; j <= nj; ++j)
                for (int i = 0; i <= ni; ++i) {
                    const int gi = ci + i, gj = cj + j;
                    // Maps -1..1 to -127..127 for a signed byte. Rounding comes first because the
                    // integer conversion would otherwise cut towards zero.
                    const glm::vec3 n = glm::round(f.sampleNormal(gi, gj) * 127.0f);
                    const glm::vec3 c = glm::round(groundColor(f, env, gi, gj, lo, hi) * 255.0f);
                    const TerrainVertex v{f.point(gi, gj), glm::i8vec4(glm::ivec3(n), 0),
                                          glm::u8vec4(glm::ivec3(c), 255)};
                    chunk.boundsMin = glm::min(chunk.boundsMin, v.position);
                    chunk.boundsMax = glm::max(chunk.boundsMax, v.position);
                    chunk.vertices.push_back(v);
                }
            mesh->chunks.push_back(std::move(chunk));
        }
    }
    return mesh;
}

}  // namespace br
