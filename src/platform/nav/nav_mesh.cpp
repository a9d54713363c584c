/*
 * Builds a tiled Detour navigation mesh from triangles with Recast and answers nearest-point and
 * route queries on it. The build checks its input, cuts the ground into square tiles, lets several
 * threads turn each tile into packed data, then adds the tiles to the mesh in index order on the
 * calling thread. Threads share only read-only input, an atomic tile counter and one result slot
 * per tile. Queries work on the finished mesh and snap their end points to it first. The web
 * branch has the same interface but returns no mesh and no routes.
 */
#include "platform/nav/nav_mesh.h"

#ifndef __EMSCRIPTEN__
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace br {

#ifdef __EMSCRIPTEN__
// Debian's Recast and Detour source package is not among the sources the web version is built from, so
// the page builds no mesh and shows no route line; everything else plays the same.
NavMesh::~NavMesh() {
    // Never made here; named so that the page's compiler sees them used.
    (void)mesh_;
    (void)query_;
}

std::unique_ptr<NavMesh> NavMesh::build(const NavGeometry&, const NavSettings&, std::string* error) {
    if (error) *error = "navigation mesh: not built in the web version";
    return nullptr;
}

bool NavMesh::nearestPoint(const glm::vec3&, glm::vec3&) const { return false; }

// The path is cleared here too, so a caller's earlier route does not linger after a false return.
bool NavMesh::calculatePath(const glm::vec3&, const glm::vec3&, NavMeshPath& path, bool) const {
    path.clear();
    return false;
}

#else
namespace {

// Detour's default filter passes only polygons with at least one flag set, so a polygon left at 0
// is closed to queries.
constexpr unsigned short kGroundFlag = 1;
// Longest polygon chain a route may hold; a longer one is cut at its far end and then counts as
// partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
// Search nodes the query may open. When they run out, the search settles for the best polygon
// found so far.
constexpr int kQueryNodes = 8192;

// Recast's log, kept for the error message of a failed build.
class BuildContext : public rcContext {
  public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string last;

  protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Only the latest error is kept. The length is held to 0 or more because a negative one
        // would turn into a huge size.
        if (category == RC_LOG_ERROR) last.assign(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

// Owners of Recast's intermediate results, freed with the functions that match their allocation.
struct TileBuild {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    TileBuild() = default;
    TileBuild(const TileBuild&) = delete;
    TileBuild& operator=(const TileBuild&) = delete;
    ~TileBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
    // The allocators return null on failure, so this must be checked before a member is
    // dereferenced.
    bool allocated() const { return solid && compact && contours && polys && detail; }
};

// FNV-1a over the bytes, continuing from h, so chained calls hash several buffers as if they were
// one.
uint64_t fnv(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 gives 1.
unsigned nextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Whole part of the base-2 logarithm for v of at least 1: 8 gives 3, and so does 15.
unsigned log2Of(unsigned v) {
    unsigned r = 0;
    while ((1u << (r + 1)) <= v) ++r;
    return r;
}

// Returns false so that a check can report and leave in one statement; build adds a comma and
// nullptr to return that instead. A null `error` drops the message.
bool fail(std::string* error, std::string message) {
    if (error) *error = "navigation mesh: " + std::move(message);
    return false;
}

bool settingsValid(const NavSettings& s, std::string* error) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(s.cellSize) || !positive(s.cellHeight) || !positive(s.agentHeight) ||
        !positive(s.agentRadius) || !std::isfinite(s.agentMaxClimb) || s.agentMaxClimb < 0.0f)
        return fail(error, "cell sizes and agent sizes must be positive and finite");
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(s.agentMaxSlope > 0.0f && s.agentMaxSlope < 90.0f))
        return fail(error, "the agent's slope must lie between 0 and 90 degrees");
    if (s.tileCells < 16 || s.tileCells > 1024) return fail(error, "tiles must be 16 to 1024 cells across");
    return true;
}

}  // namespace

NavMesh::~NavMesh() {
    // The query refers to the mesh, so it goes first. Both free functions accept null, which a
    // build that ran out of memory leaves behind.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Returns null with a message in `error` on failure. The same geometry and settings give the same
// tile order and fingerprint on a given machine, however many threads ran.
std::unique_ptr<NavMesh> NavMesh::build(const NavGeometry& geometry, const NavSettings& s,
                                        std::string* error) {
    if (!settingsValid(s, error)) return nullptr;
    if (geometry.empty()) return fail(error, "no ground to build on"), nullptr;
    if (!geometry.valid()) return fail(error, "a vertex is not finite or an index is out of range"), nullptr;

    glm::vec3 lo = geometry.boundsMin(), hi = geometry.boundsMax();
    // The area narrows the build only when it has a positive extent both ways; otherwise the whole
    // ground is used. Its y is world z.
    if (s.areaMax.x > s.areaMin.x && s.areaMax.y > s.areaMin.y) {
        lo.x = std::max(lo.x, s.areaMin.x);
        lo.z = std::max(lo.z, s.areaMin.y);
        hi.x = std::min(hi.x, s.areaMax.x);
        hi.z = std::min(hi.z, s.areaMax.y);
        if (!(hi.x > lo.x && hi.z > lo.z)) return fail(error, "the area holds no ground"), nullptr;
    }
    // Head room above the highest ground, so its spans get their full height.
    hi.y += s.agentHeight + s.cellHeight;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Recast counts in cells, and the rounding goes against the agent: with 0.3 cells, a height of
    // 2.0 becomes 7 cells, a climb of 0.5 becomes 1 and a radius of 0.5 becomes 2. Ground that
    // passes in cells then also suits the real size.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Twelve world units expressed in cells, while the simplification error below is already in
    // cells.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are counted in cells: islands under 64 are dropped, and regions under 400 are
    // merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour stores at most six vertices per polygon, so a larger value would make packing fail.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileCells;
    // Each tile is built with a margin of its neighbours' ground. Without it, erosion and outlines
    // would treat the tile's edge as a wall and adjoining tiles would not meet.
    cfg.borderSize = cfg.walkableRadius + 3;
    // With 64 cells a tile and a radius of 2 cells, the border is 5 and the grid 74 cells wide.
    cfg.width = cfg.tileSize + 2 * cfg.borderSize;
    cfg.height = cfg.tileSize + 2 * cfg.borderSize;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;

    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    // Rounded up so that a partly filled last tile still covers the far edge; at least one tile is
    // made.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / tileWorld)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / tileWorld)));
    // Bits needed to number the tiles: 5 by 3 is 15, rounded up to 16, which takes 4 bits.
    const unsigned tileBits = log2Of(nextPow2(static_cast<unsigned>(tilesX * tilesZ)));
    // Tiles and polygons share 22 bits of a Detour reference. At 14 tile bits, 8 remain, which is
    // 256 polygons a tile.
    if (tileBits > 14)
        return fail(error, std::to_string(tilesX) + " x " + std::to_string(tilesZ) +
                               " tiles are more than the mesh can address; use larger cells or tiles"),
               nullptr;

    // Owned from here on, so an early return below also frees the mesh and the query.
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->settings_ = s;
    nav->mesh_ = dtAllocNavMesh();
    nav->query_ = dtAllocNavMeshQuery();
    if (!nav->mesh_ || !nav->query_) return fail(error, "out of memory"), nullptr;
    dtNavMeshParams params{};
    // Tile 0, 0 starts at this corner, and the tile bounds computed later must use the same origin
    // and width for Detour to find the tiles by position.
    params.orig[0] = lo.x;
    params.orig[1] = lo.y;
    params.orig[2] = lo.z;
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    if (dtStatusFailed(nav->mesh_->init(&params)))
        return fail(error, "Detour could not set up the mesh"), nullptr;

    // Each triangle's reach on the ground plane, to pick those of a tile quickly.
    const size_t triangles = geometry.triangleCount();
    std::vector<glm::vec4> reach(triangles);
    std::vector<unsigned char> areas(triangles);
    // Recast reads the vertices as a plain run of floats, x, y, z each. The earlier checks
    // guarantee at least one vertex, since a triangle exists and its indices are in range.
    const float* verts = &geometry.vertices[0].x;
    const int vertCount = static_cast<int>(geometry.vertices.size());
    for (size_t t = 0; t < triangles; ++t) {
        const glm::vec3& a = geometry.vertices[static_cast<size_t>(geometry.indices[3 * t])];
        const glm::vec3& b = geometry.vertices[static_cast<size_t>(geometry.indices[3 * t + 1])];
        const glm::vec3& c = geometry.vertices[static_cast<size_t>(geometry.indices[3 * t + 2])];
        // Packed as x = least x, y = least z, z = greatest x, w = greatest z.
        reach[t] = {std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}), std::max({a.x, b.x, c.x}),
                    std::max({a.z, b.z, c.z})};
    }

    // Tiles are built apart, on as many threads as asked for, and go into the mesh in order, so the
    // mesh is the same whatever the number of threads.
    struct TileOut {
        // Allocated by Detour and owned by this slot until the mesh takes it. Null with an empty
        // error means a tile without walkable ground, which is no failure.
        unsigned char* data = nullptr;
        int size = 0;
        int polygons = 0;
        std::string error;
    };
    const int tileTotal = tilesX * tilesZ;
    // Sized before the threads start and never resized, so each thread can write its own tile's
    // slot without a lock.
    std::vector<TileOut> outs(static_cast<size_t>(tileTotal));
    // What one thread reuses from tile to tile.
    struct Scratch {
        BuildContext ctx;
        std::vector<int> tris;
        std::vector<unsigned char> areas, walkable;
    };
    // Runs one tile through Recast and Detour and leaves the outcome in its slot. It may run on
    // any of the threads, so it writes only to that slot and to the scratch passed in.
    auto buildTile = [&](int index, Scratch& scratch) {
        BuildContext& ctx = scratch.ctx;
        std::vector<int>& tileTris = scratch.tris;
        std::vector<unsigned char>& tileAreas = scratch.areas;
        // Tiles are numbered along x first: with 5 tiles across, index 7 is tile 2, 1.
        const int tx = index % tilesX, tz = index / tilesX;
        TileOut& out = outs[static_cast<size_t>(index)];
        auto failTile = [&](std::string message) { out.error = std::move(message); };
        float bmin[3] = {lo.x + static_cast<float>(tx) * tileWorld, lo.y,
                         lo.z + static_cast<float>(tz) * tileWorld};
        float bmax[3] = {bmin[0] + tileWorld, hi.y, bmin[2] + tileWorld};
        const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
        // Widened on the ground plane only, by the same border that was added to the grid size, so
        // that cells and bounds agree.
        bmin[0] -= border;
        bmin[2] -= border;
        bmax[0] += border;
        bmax[2] += border;
        tileTris.clear();
        tileAreas.clear();
        scratch.walkable.clear();
        for (size_t t = 0; t < triangles; ++t) {
            const glm::vec4& r = reach[t];
            // Skips triangles wholly outside the widened tile. One that only touches its edge
            // stays in, and a triangle across several tiles is used in each.
            if (r.x > bmax[0] || r.z < bmin[0] || r.y > bmax[2] || r.w < bmin[2]) continue;
            // The copied indices still point into the full vertex list, so no vertices are copied
            // or renumbered.
            tileTris.insert(tileTris.end(), geometry.indices.begin() + static_cast<long>(3 * t),
                            geometry.indices.begin() + static_cast<long>(3 * t + 3));
            tileAreas.push_back(0);
            scratch.walkable.push_back(geometry.walkable[t] ? 1 : 0);
        }
        if (tileAreas.empty()) return;
        const int nt = static_cast<int>(tileAreas.size());
        // Sets the walkable area on triangles within the slope limit and leaves the others at the
        // 0 they started with.
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, vertCount, tileTris.data(), nt,
                                tileAreas.data());
        // Water and the like block what lies below but are never stood on.
        for (size_t k = 0; k < tileAreas.size(); ++k)
            if (!scratch.walkable[k]) tileAreas[k] = RC_NULL_AREA;

        TileBuild tb;
        if (!tb.allocated()) return failTile("out of memory");
        // A copy for this tile's bounds, because the shared settings are being read by other
        // threads.
        rcConfig tc = cfg;
        rcVcopy(tc.bmin, bmin);
        rcVcopy(tc.bmax, bmax);
        const std::string where = " (tile " + std::to_string(tx) + ", " + std::to_string(tz) + ")";
        if (!rcCreateHeightfield(&ctx, *tb.solid, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch))
            return failTile("Recast could not make a heightfield" + where);
        if (!rcRasterizeTriangles(&ctx, verts, vertCount, tileTris.data(), tileAreas.data(), nt, *tb.solid,
                                  tc.walkableClimb))
            return failTile("Recast could not rasterize the ground" + where + ": " + ctx.last);
        // This filter can make a low obstacle walkable again, so it runs before the two that take
        // away ledges and places without head room. Run after them, it could bring back what they
        // removed.
        rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *tb.solid);
        rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *tb.solid);
        rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *tb.solid);
        // Each step reads the result of the one before, and the chain stops at the first failure.
        // Erosion comes before the regions so that polygons already keep the agent's radius from
        // walls, and a route can treat the agent as a point.
        if (!rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *tb.solid, *tb.compact) ||
            !rcErodeWalkableArea(&ctx, tc.walkableRadius, *tb.compact) ||
            !rcBuildDistanceField(&ctx, *tb.compact) ||
            !rcBuildRegions(&ctx, *tb.compact, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea) ||
            !rcBuildContours(&ctx, *tb.compact, tc.maxSimplificationError, tc.maxEdgeLen, *tb.contours))
            return failTile("Recast could not find the ground's outlines" + where + ": " + ctx.last);
        // Nothing walkable survived here, so the slot stays empty without an error.
        if (tb.contours->nconts == 0) return;
        if (!rcBuildPolyMesh(&ctx, *tb.contours, tc.maxVertsPerPoly, *tb.polys) ||
            !rcBuildPolyMeshDetail(&ctx, *tb.polys, *tb.compact, tc.detailSampleDist, tc.detailSampleMaxError,
                                   *tb.detail))
            return failTile("Recast could not build the polygons" + where + ": " + ctx.last);
        if (tb.polys->npolys == 0) return;
        for (int i = 0; i < tb.polys->npolys; ++i)
            tb.polys->flags[i] = tb.polys->areas[i] == RC_WALKABLE_AREA ? kGroundFlag : 0;

        // These parameters only point into Recast's results. Detour copies them into one block of
        // its own, so the results can be freed when this function returns.
        dtNavMeshCreateParams p{};
        p.verts = tb.polys->verts;
        p.vertCount = tb.polys->nverts;
        p.polys = tb.polys->polys;
        p.polyAreas = tb.polys->areas;
        p.polyFlags = tb.polys->flags;
        p.polyCount = tb.polys->npolys;
        p.nvp = tb.polys->nvp;
        p.detailMeshes = tb.detail->meshes;
        p.detailVerts = tb.detail->verts;
        p.detailVertsCount = tb.detail->nverts;
        p.detailTris = tb.detail->tris;
        p.detailTriCount = tb.detail->ntris;
        // World units here, where the Recast settings above used cells.
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentMaxClimb;
        p.tileX = tx;
        // Detour's second tile axis is world z.
        p.tileY = tz;
        p.tileLayer = 0;
        // Recast has already taken the border off these bounds, so they match the tile's true
        // square rather than the widened one.
        rcVcopy(p.bmin, tb.polys->bmin);
        rcVcopy(p.bmax, tb.polys->bmax);
        p.cs = tc.cs;
        p.ch = tc.ch;
        // The tree lets box searches such as findNearestPoly skip most of a tile's polygons.
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&p, &data, &size))
            return failTile("Detour could not pack the polygons" + where);
        out.data = data;
        out.size = size;
        out.polygons = tb.polys->npolys;
    };
    auto work = [&](std::atomic<int>* next) {
        Scratch scratch;
        // The atomic increment hands each index to exactly one thread, and a slow tile does not
        // hold up the others.
        for (int i = (*next)++; i < tileTotal; i = (*next)++) buildTile(i, scratch);
    };
    // Zero or less asks the machine, which may answer 0 when it does not know; the clamp makes
    // that 1. With 16 hardware threads and 3 tiles, 3 are used.
    unsigned threads = s.threads > 0 ? static_cast<unsigned>(s.threads) : std::thread::hardware_concurrency();
    threads = std::clamp(threads, 1u, std::min(8u, static_cast<unsigned>(tileTotal)));
    std::atomic<int> next{0};
    {
        std::vector<std::thread> pool;
        try {
            // Counts from 1 because the calling thread works as well.
            for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, &next);
        } catch (const std::system_error&) {
            // No more threads to be had: those started and this one do the rest.
        }
        work(&next);
        // Every worker must be done before the slots are read below, and before the locals they
        // refer to go away.
        for (std::thread& t : pool) t.join();
    }
    // The first failure in tile order is the one told; whatever was built is freed.
    auto freeFrom = [&](size_t i) {
        // Starting at the failing tile is enough: earlier blocks belong to the mesh, and empty
        // slots hold null, which dtFree accepts.
        for (; i < outs.size(); ++i) dtFree(outs[i].data);
    };
    uint64_t hash = 14695981039346656037ull;
    for (int index = 0; index < tileTotal; ++index) {
        TileOut& out = outs[static_cast<size_t>(index)];
        if (!out.error.empty()) {
            freeFrom(static_cast<size_t>(index));
            return fail(error, out.error), nullptr;
        }
        if (!out.data) continue;
        const int tx = index % tilesX, tz = index / tilesX;
        // Hashed before the tile is added, because Detour writes its links between polygons into
        // the same block. The coordinates go in too, and empty tiles leave no trace.
        hash = fnv(hash, &tx, sizeof tx);
        hash = fnv(hash, &tz, sizeof tz);
        hash = fnv(hash, out.data, static_cast<size_t>(out.size));
        // With this flag the mesh frees the block, but only once the call has succeeded. On
        // failure the block is still ours, so the cleanup includes this index.
        if (dtStatusFailed(nav->mesh_->addTile(out.data, out.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            freeFrom(static_cast<size_t>(index));
            return fail(error, "Detour could not add a tile (tile " + std::to_string(tx) + ", " +
                                   std::to_string(tz) + ")"),
                   nullptr;
        }
        out.data = nullptr;
        ++nav->tiles_;
        nav->polygons_ += out.polygons;
    }
    if (nav->tiles_ == 0)
        return fail(error, "no walkable ground (too steep, too low or under water)"), nullptr;
    if (dtStatusFailed(nav->query_->init(nav->mesh_, kQueryNodes)))
        return fail(error, "Detour could not set up its queries"), nullptr;
    nav->fingerprint_ = hash;
    return nav;
}

bool NavMesh::nearestPoint(const glm::vec3& near, glm::vec3& on) const {
    dtQueryFilter filter;
    // Detour wants half extents, while the search box is given at full size.
    const glm::vec3 half = 0.5f * searchBox;
    dtPolyRef ref = 0;
    float at[3];
    // Finding no polygon in the box still counts as success in Detour and is told only by a zero
    // reference.
    if (dtStatusFailed(query_->findNearestPoly(&near.x, &half.x, &filter, &ref, at)) || !ref) return false;
    on = {at[0], at[1], at[2]};
    return true;
}

// Finds the polygons from start to goal, then pulls a tight line through them. A goal that cannot
// be reached gives a partial route to the closest polygon found, and false means no route at all,
// with the path left empty.
bool NavMesh::calculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path,
                            bool everyCrossing) const {
    path.clear();
    // One NaN or infinity makes the whole sum non-finite, and opposite infinities add up to NaN,
    // so a single test covers three coordinates.
    if (!std::isfinite(from.x + from.y + from.z) || !std::isfinite(to.x + to.y + to.z)) return false;
    dtQueryFilter filter;  // every area, every polygon
    const glm::vec3 half = 0.5f * searchBox;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(query_->findNearestPoly(&from.x, &half.x, &filter, &startRef, start)) || !startRef)
        return false;
    if (dtStatusFailed(query_->findNearestPoly(&to.x, &half.x, &filter, &endRef, end)) || !endRef)
        return false;

    // Queries run on the main thread only; the buffers are kept between them.
    thread_local std::vector<dtPolyRef> polys(kMaxPathPolys);
    // Three floats a corner.
    thread_local std::vector<float> straight(3 * kMaxCorners);
    int count = 0;
    const dtStatus found =
        query_->findPath(startRef, endRef, start, end, &filter, polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(found) || count == 0) return false;
    // Detour reports success for a partial route too, so only the last polygon tells whether the
    // goal was reached.
    const bool reached = polys[static_cast<size_t>(count - 1)] == endRef;
    float goal[3] = {end[0], end[1], end[2]};
    // The line must end on the last polygon of the chain, so an unreached goal is moved to the
    // nearest point there.
    if (!reached) query_->closestPointOnPoly(polys[static_cast<size_t>(count - 1)], end, goal, nullptr);
    int corners = 0;
    // Asks for a point at every polygon edge crossed, not just at the turns.
    const int options = everyCrossing ? DT_STRAIGHTPATH_ALL_CROSSINGS : 0;
    if (dtStatusFailed(query_->findStraightPath(start, goal, polys.data(), count, straight.data(), nullptr,
                                                nullptr, &corners, kMaxCorners, options)) ||
        corners == 0)
        return false;
    path.corners.reserve(static_cast<size_t>(corners));
    for (int i = 0; i < corners; ++i) {
        // Corner 2 begins at float 6.
        const float* c = &straight[static_cast<size_t>(3 * i)];
        path.corners.emplace_back(c[0], c[1], c[2]);
    }
    path.status = reached ? NavPathStatus::Complete : NavPathStatus::Partial;
    return true;
}

#endif

}  // namespace br
