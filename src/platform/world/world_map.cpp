/*
 * Paints a top-down picture of a built world or of a plain field, and finds the texel and colour
 * over a world position. Both builders start a Canvas, which fixes the frame and texture size,
 * then paint the ground, any water and last the roads, each layer overwriting what lies beneath,
 * and end with done(). Columns grow with x but rows grow as z falls, so Canvas::centre(),
 * Canvas::disc() and WorldMap::texelAt() must all measure rows down from map.max.y.
 */
#include "platform/world/world_map.h"

#include <algorithm>
#include <cmath>

#include "platform/world/environment.h"
#include "platform/world/terrain_mesh.h"
#include "platform/world/water.h"
#include "platform/world/world.h"

namespace br {
namespace {

/// A picture being painted, with the map's frame.
struct Canvas {
    std::shared_ptr<Texture> texture;
    // The frame is filled in by the constructor; `picture` stays empty until done().
    WorldMap map;

    Canvas(glm::vec2 lo, glm::vec2 hi, float metresPerTexel, Color fill = mapcolors::kOutside) {
        // A spacing that is not finite, or is 0.05 m or less, becomes 1 m, so the divisions below
        // cannot be by zero.
        map.metresPerTexel = std::isfinite(metresPerTexel) && metresPerTexel > 0.05f ? metresPerTexel : 1.0f;
        map.min = lo;
        const int w = std::clamp(static_cast<int>(std::ceil((hi.x - lo.x) / map.metresPerTexel)), 1, 4096);
        const int h = std::clamp(static_cast<int>(std::ceil((hi.y - lo.y) / map.metresPerTexel)), 1, 4096);
        // The far corner is recomputed from whole texels, so frame and picture agree exactly: 10.5
        // m at 1 m per texel gives 11 texels and a side of 11 m. A side that would need more than
        // 4096 texels ends at 4096.
        map.max = lo + glm::vec2(static_cast<float>(w), static_cast<float>(h)) * map.metresPerTexel;
        texture = Texture::filled(w, h, packColor(fill));
    }
    /// World (x, z) of the centre of texel (column, row).
    glm::vec2 centre(int column, int row) const {
        // The half texel moves from the corner to the middle: with min.x 0 and 2 m texels, column
        // 3 is centred on x = 7.
        return {map.min.x + (static_cast<float>(column) + 0.5f) * map.metresPerTexel,
                map.max.y - (static_cast<float>(row) + 0.5f) * map.metresPerTexel};
    }
    // Does no bounds check; column and row must already lie inside the picture.
    void set(int column, int row, std::uint32_t rgba) {
        const size_t at =
            (static_cast<size_t>(row) * static_cast<size_t>(texture->width) + static_cast<size_t>(column)) *
            4;
        // Unpacks from the top byte down, so red is stored first and alpha last.
        for (int k = 0; k < 4; ++k)
            texture->rgba[at + static_cast<size_t>(k)] = (rgba >> (24 - 8 * k)) & 0xffu;
    }
    /// Paints every texel whose centre lies within `radius` metres of (x, z).
    void disc(glm::vec2 at, float radius, std::uint32_t rgba) {
        const float m = map.metresPerTexel;
        // The box around the disc is clipped to the picture, which keeps set() in range; for a
        // disc wholly outside, a first index exceeds its last and nothing is painted.
        const int c0 = std::max(0, static_cast<int>(std::floor((at.x - radius - map.min.x) / m)));
        const int c1 =
            std::min(texture->width - 1, static_cast<int>(std::floor((at.x + radius - map.min.x) / m)));
        // Subtracting the radius gives the northern, smaller row: with max.y 100, at.y 90, radius
        // 3 and 1 m texels, rows 7 to 13 are tested.
        const int r0 = std::max(0, static_cast<int>(std::floor((map.max.y - at.y - radius) / m)));
        const int r1 =
            std::min(texture->height - 1, static_cast<int>(std::floor((map.max.y - at.y + radius) / m)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (glm::length(centre(c, r) - at) <= radius) set(c, r, rgba);
    }
    /// Discs of `radius` along a line, close enough to leave no gaps.
    void band(const std::vector<glm::vec2>& line, bool closed, float radius, std::uint32_t rgba) {
        // A quarter radius keeps the edge smooth, but steps finer than half a texel would only
        // repaint the same texels. Radius 4 at 1 m per texel steps 1 m.
        const float step = std::max(0.5f * map.metresPerTexel, 0.25f * radius);
        const size_t n = line.size();
        // A single point has no leg when the line is open, so it gets its disc here.
        if (n == 1) disc(line[0], radius, rgba);
        // A closed line has one more leg, from the last point back to the first. The test for n >
        // 0 stops the unsigned n - 1 from wrapping on an empty line.
        const size_t legs = closed ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < legs; ++i) {
            const glm::vec2 a = line[i], b = line[(i + 1) % n];
            // At least one step, so two equal points do not lead to a division by zero below.
            const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / step)));
            for (int s = 0; s <= steps; ++s)
                disc(glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps)), radius, rgba);
        }
    }
    void roads(const std::vector<MapRoad>& list) {
        for (const MapRoad& r : list)
            band(r.line, r.closed, 0.5f * r.width, packColor(r.track ? mapcolors::kTrack : mapcolors::kRoad));
    }
    std::shared_ptr<const WorldMap> done() {
        // The id is taken once painting is over; the map then shares the texture as const.
        texture->id = Texture::nextId();
        map.picture = texture;
        return std::make_shared<const WorldMap>(map);
    }
};

}  // namespace

std::uint32_t packColor(Color c) {
    // A channel that is not finite counts as 0 and the rest are clamped before rounding, so each
    // fits its 8 bits: kWater packs to 0x2966D1FF.
    auto byte = [](float v) {
        return static_cast<std::uint32_t>(
            std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f));
    };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

bool WorldMap::texelAt(glm::vec2 xz, int& column, int& row) const {
    const Texture* t = picture.get();
    if (!t || !std::isfinite(xz.x) || !std::isfinite(xz.y)) return false;
    // Floored rather than truncated, so a point just west of the edge gives -1 and is rejected
    // instead of landing in column 0.
    const float c = std::floor((xz.x - min.x) / metresPerTexel),
                r = std::floor((max.y - xz.y) / metresPerTexel);
    // Compared as floats before the casts, since a far position could overflow an int. The north
    // and west edges belong to the picture, the south and east edges do not.
    if (c < 0.0f || r < 0.0f || c >= static_cast<float>(t->width) || r >= static_cast<float>(t->height))
        return false;
    column = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}

std::uint32_t WorldMap::colorAt(glm::vec2 xz) const {
    int c = 0, r = 0;
    // Also covers a map without a picture, so `picture` can be dereferenced below.
    if (!texelAt(xz, c, r)) return packColor(mapcolors::kOutside);
    const size_t at =
        (static_cast<size_t>(r) * static_cast<size_t>(picture->width) + static_cast<size_t>(c)) * 4;
    const auto& p = picture->rgba;
    return static_cast<std::uint32_t>(p[at]) << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3];
}

std::shared_ptr<const WorldMap> mapOfWorld(const World& world, float metresPerTexel) {
    const Heightfield& f = world.terrain();
    const glm::vec2 lo(f.origin()), hi(f.origin() + f.size());
    Canvas canvas(lo, hi, metresPerTexel);
    const Environment& env = environmentOf(world.desc().environment);

    // The ground's colour at each of its samples, shaded by its slope towards a light in the north-west,
    // then looked up by the sample nearest each texel.
    const int n = f.resolution();
    const float low = f.minHeight(), high = f.maxHeight();
    const glm::vec3 light = glm::normalize(glm::vec3(-0.6f, 1.2f, 0.6f));
    // One packed colour per terrain sample, row by row, so texels sharing a sample reuse its
    // colour.
    std::vector<std::uint32_t> samples(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Flat ground gets about 0.94 and a slope facing the light 1.05; slopes turned well
            // away stop at 0.6, so they never go black.
            const float shade = std::clamp(0.45f + 0.6f * glm::dot(f.sampleNormal(i, j), light), 0.6f, 1.1f);
            const glm::vec3 c = glm::clamp(groundColor(f, env, i, j, low, high) * shade, 0.0f, 1.0f);
            samples[static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(i)] =
                packColor({c.r, c.g, c.b, 1.0f});
        }
    for (int r = 0; r < canvas.texture->height; ++r)
        for (int c = 0; c < canvas.texture->width; ++c) {
            const glm::vec2 p = canvas.centre(c, r);
            const glm::ivec2 s = f.nearest(p.x, p.y);
            canvas.set(c, r,
                       samples[static_cast<size_t>(s.y) * static_cast<size_t>(n) + static_cast<size_t>(s.x)]);
        }

    const std::uint32_t water = packColor(mapcolors::kWater);
    for (const WaterVolume* w : world.water()) {
        if (w->shape == WaterShape::Lake)
            canvas.disc(w->center, w->radius, water);
        else
            canvas.band(w->line, false, w->halfWidth, water);
    }
    std::vector<MapRoad> roads;
    const auto& descs = world.desc().roads;
    // Descriptions and built lines are paired by index, stopping at the shorter list.
    for (size_t i = 0; i < descs.size() && i < world.roadLines().size(); ++i)
        roads.push_back({world.roadLines()[i], descs[i].width, descs[i].track, descs[i].closed});
    canvas.roads(roads);
    return canvas.done();
}

std::shared_ptr<const WorldMap> mapOfField(Color ground, glm::vec2 min, glm::vec2 max,
                                           const std::vector<MapRoad>& roads, float metresPerTexel) {
    // The corners may come in any order, and the ground is made opaque whatever its alpha.
    Canvas canvas(glm::min(min, max), glm::max(min, max), metresPerTexel,
                  {ground.r, ground.g, ground.b, 1.0f});
    canvas.roads(roads);
    return canvas.done();
}

}  // namespace br
