#include "platform/world/terrain_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "platform/world/environment.h"
#include "platform/world/noise.h"
#include "platform/world/spline.h"

namespace br {

float smoothStep(float edge0, float edge1, float x) {
    if (edge0 == edge1) return x < edge0 ? 0.0f : 1.0f;
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Samples whose centre distance to a stamp is known: the nearest distance and the stamp height there.
struct Stamp {
    std::vector<float> distance, height;
    std::vector<size_t> touched;
    explicit Stamp(size_t count) : distance(count, kInf), height(count, 0.0f) {}
    void reset() {
        for (size_t i : touched) distance[i] = kInf;
        touched.clear();
    }
};

// For every sample within `reach` of the polyline, the distance to it and the line's height there
// (interpolated between the heights of the line's points).
void rasterLine(const Heightfield& f, const std::vector<glm::vec2>& line, const std::vector<float>& heights,
                float reach, Stamp& out) {
    const int n = f.resolution();
    for (size_t s = 0; s + 1 < line.size(); ++s) {
        const glm::vec2 a = line[s], b = line[s + 1];
        const glm::vec2 lo = glm::min(a, b) - reach, hi = glm::max(a, b) + reach;
        const glm::vec2 g0 = f.toGrid(lo.x, lo.y), g1 = f.toGrid(hi.x, hi.y);
        const int i0 = std::max(0, static_cast<int>(std::floor(g0.x))),
                  j0 = std::max(0, static_cast<int>(std::floor(g0.y)));
        const int i1 = std::min(n - 1, static_cast<int>(std::ceil(g1.x))),
                  j1 = std::min(n - 1, static_cast<int>(std::ceil(g1.y)));
        const glm::vec2 d = b - a;
        const float len2 = glm::dot(d, d);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const glm::vec3 p3 = f.point(i, j);
                const glm::vec2 p{p3.x, p3.z};
                const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
                const float dist = glm::distance(p, a + d * t);
                if (dist > reach) continue;
                const size_t k = static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(i);
                if (out.distance[k] == kInf) out.touched.push_back(k);
                if (dist < out.distance[k]) {
                    out.distance[k] = dist;
                    out.height[k] = heights[s] + (heights[s + 1] - heights[s]) * t;
                }
            }
    }
}

// The ground height along a line, averaged over `radius` metres each way so the road does not follow
// every bump (run twice: a box filter twice over is close to a smooth bell).
std::vector<float> profileAlong(const Heightfield& f, const std::vector<glm::vec2>& line, float radius,
                                bool closed) {
    std::vector<float> h(line.size());
    for (size_t i = 0; i < line.size(); ++i) h[i] = f.heightAt(line[i].x, line[i].y);
    if (line.size() < 3 || radius <= 0.0f) return h;
    const int count = static_cast<int>(line.size());
    // Samples are about 1 m apart.
    const int r = std::max(1, static_cast<int>(radius));
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> out(h.size());
        for (int i = 0; i < count; ++i) {
            float sum = 0.0f;
            int used = 0;
            for (int k = -r; k <= r; ++k) {
                int idx = i + k;
                if (closed)
                    idx = ((idx % (count - 1)) + (count - 1)) %
                          (count - 1);  // the last point repeats the first
                else if (idx < 0 || idx >= count)
                    continue;
                sum += h[static_cast<size_t>(idx)];
                ++used;
            }
            out[static_cast<size_t>(i)] = sum / static_cast<float>(used);
        }
        h = std::move(out);
    }
    if (closed) h.back() = h.front();
    return h;
}

size_t indexOf(const Heightfield& f, int i, int j) {
    return static_cast<size_t>(j) * static_cast<size_t>(f.resolution()) + static_cast<size_t>(i);
}

// Calls fn(i, j, distance) for every sample within `reach` of a centre.
template <class Fn>
void forDisc(const Heightfield& f, glm::vec2 c, float reach, Fn fn) {
    const int n = f.resolution();
    const glm::vec2 g0 = f.toGrid(c.x - reach, c.y - reach), g1 = f.toGrid(c.x + reach, c.y + reach);
    const int i0 = std::max(0, static_cast<int>(std::floor(g0.x))),
              j0 = std::max(0, static_cast<int>(std::floor(g0.y)));
    const int i1 = std::min(n - 1, static_cast<int>(std::ceil(g1.x))),
              j1 = std::min(n - 1, static_cast<int>(std::ceil(g1.y)));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const glm::vec3 p = f.point(i, j);
            const float d = glm::distance(glm::vec2(p.x, p.z), c);
            if (d <= reach) fn(i, j, d);
        }
}

void baseNoise(Heightfield& f, const TerrainDesc& t) {
    const int n = f.resolution();
    const float feature = std::max(t.featureSize, 1.0f);
    const float rimWidth = std::max(20.0f, 0.12f * t.size);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const glm::vec3 p = f.point(i, j);
            float h =
                t.baseHeight + t.amplitude * noise::fractal(p.x / feature, p.z / feature, t.octaves, t.seed);
            const float edge = std::min(0.5f * t.size - std::abs(p.x), 0.5f * t.size - std::abs(p.z));
            const float rim = 1.0f - smoothStep(0.0f, rimWidth, edge);
            // The rim is lumpy too, so it reads as hills rather than a wall.
            h += t.rimHeight * rim * rim *
                 (0.75f + 0.25f * noise::gradient(p.x / 40.0f, p.z / 40.0f, t.seed + 77u));
            f.setSample(i, j, h);
            f.paint(i, j, t.ground);
        }
}

void stampCliff(Heightfield& f, const CliffDesc& c) {
    forDisc(f, c.center, c.radius + 3.0f * f.cell(), [&](int i, int j, float d) {
        f.setSample(
            i, j,
            f.sample(i, j) + c.height * (1.0f - smoothStep(c.radius - f.cell(), c.radius + f.cell(), d)));
    });
}

void stampPatch(Heightfield& f, const PatchDesc& p) {
    forDisc(f, p.center, p.radius, [&](int i, int j, float d) {
        f.paint(i, j, p.surface);
        if (p.sink > 0.0f)
            f.setSample(i, j, f.sample(i, j) - p.sink * (1.0f - smoothStep(0.5f * p.radius, p.radius, d)));
    });
}

// A bridge's deck clears the water by this much (metres); the road climbs to it no steeper than this.
constexpr float kDeckClearance = 1.0f;
constexpr float kRampGrade = 0.1f;
// A bridge reaches this far past the shore onto the bank (metres, beyond half the road's width).
constexpr float kAbutment = 4.0f;
// How far past the shore the water shapes its banks, metres.
constexpr float kBank = 14.0f;

// How far the road at `p` is inside the water `w` (negative: on land), and the water's level.
float wetness(const WaterDesc& w, const std::vector<glm::vec2>& line, glm::vec2 p) {
    if (w.shape == WaterShape::Lake) return w.radius - glm::distance(p, w.center);
    if (line.size() < 2) return -kInf;
    return 0.5f * w.width - distanceToPolyline(line, p);
}

// The stretches of a road's line (first and last sample index) over water or its banks, and the highest
// level of the water each one crosses.
struct Crossing {
    size_t first = 0, last = 0;
    float level = 0.0f;
};

std::vector<Crossing> crossingsOf(const RoadDesc& r, const std::vector<glm::vec2>& line,
                                  const std::vector<WaterDesc>& water,
                                  const std::vector<std::vector<glm::vec2>>& waterLines,
                                  const std::vector<float>& levels) {
    std::vector<Crossing> out;
    if (r.track) return out;
    const float reach = 0.5f * r.width + kAbutment;
    bool open = false;
    for (size_t i = 0; i < line.size(); ++i) {
        float level = -kInf;
        for (size_t k = 0; k < water.size(); ++k)
            if (wetness(water[k], waterLines[k], line[i]) > -reach) level = std::max(level, levels[k]);
        const bool wet = std::isfinite(level);
        if (wet && !open) out.push_back({i, i, level});
        if (wet) {
            out.back().last = i;
            out.back().level = std::max(out.back().level, level);
        }
        open = wet;
    }
    return out;
}

// Raises a road's height profile over its crossings to clear the water, with ramps either side.
void liftOver(std::vector<float>& heights, const std::vector<Crossing>& crossings) {
    for (const Crossing& c : crossings) {
        const float deck = c.level + kDeckClearance;
        for (size_t i = 0; i < heights.size(); ++i) {
            const float away = i < c.first  ? static_cast<float>(c.first - i)
                               : i > c.last ? static_cast<float>(i - c.last)
                                            : 0.0f;  // samples are about 1 m apart
            heights[i] = std::max(heights[i], deck - kRampGrade * away);
        }
    }
}

// A road or track already stamped: its line, height profile and the half-width of its flat.
struct LaidRoad {
    const std::vector<glm::vec2>* line = nullptr;
    std::vector<float> heights;
    float flat = 0.0f;
};

// A road meets one it crosses (or joins) on a ramp about this many metres long per metre between their
// heights there, as it meets a pad; the shortest ramp is kRoadRampMin.
constexpr float kRoadRamp = 7.0f;
constexpr float kRoadRampReach = 40.0f;
constexpr float kRoadRampMin = 6.0f;

// Roads already laid, their segments filed by the cells of a coarse grid, so that a road being laid meets
// only the roads that come near it instead of measuring itself against every sample of every road.
class RoadCells {
  public:
    struct Entry {
        uint32_t road, segment;
    };

    explicit RoadCells(float size) : origin_(-0.5f * size - kCell), side_(cellsFor(size)) {
        cells_.resize(static_cast<size_t>(side_) * static_cast<size_t>(side_));
    }

    void add(uint32_t road, const std::vector<glm::vec2>& line) {
        for (size_t s = 0; s + 1 < line.size(); ++s)
            forCells(glm::min(line[s], line[s + 1]), glm::max(line[s], line[s + 1]),
                     [&](std::vector<Entry>& c) {
                         c.push_back({road, static_cast<uint32_t>(s)});
                     });
    }

    /// Calls fn(entry) for every segment filed in a cell that meets the box (a segment may come twice).
    template <class Fn>
    void near(glm::vec2 lo, glm::vec2 hi, Fn fn) {
        forCells(lo, hi, [&](std::vector<Entry>& c) {
            for (const Entry& e : c) fn(e);
        });
    }

  private:
    static constexpr float kCell = 32.0f;
    static int cellsFor(float size) { return static_cast<int>(std::ceil(size / kCell)) + 3; }
    int cellOf(float v) const {
        return std::clamp(static_cast<int>(std::floor((v - origin_) / kCell)), 0, side_ - 1);
    }
    template <class Fn>
    void forCells(glm::vec2 lo, glm::vec2 hi, Fn fn) {
        const int i0 = cellOf(lo.x), i1 = cellOf(hi.x), j0 = cellOf(lo.y), j1 = cellOf(hi.y);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                fn(cells_[static_cast<size_t>(j) * static_cast<size_t>(side_) + static_cast<size_t>(i)]);
    }

    float origin_;
    int side_;
    std::vector<std::vector<Entry>> cells_;
};

// Where the road being laid (its samples' stamp heights in `stamp`) crosses or joins one laid before,
// it takes the earlier road's height on the earlier road's flat and ramps back to its own profile, so
// the two meet level instead of the later one cutting a step into the earlier. Only the laid roads that
// `cells` finds near this one are measured, and only against their segments near each stretch of it.
void meetLaidRoads(const Heightfield& f, const std::vector<glm::vec2>& line,
                   const std::vector<float>& heights, float flat, float reach, bool closed,
                   const std::vector<LaidRoad>& laid, RoadCells& cells, Stamp& stamp, Stamp& other) {
    const size_t count = line.size();
    if (count == 0 || laid.empty()) return;
    float widest = 0.0f;
    for (const LaidRoad& a : laid) widest = std::max(widest, a.flat);
    // Everything below only asks whether a sample is nearer a laid road than its flat, ramp and verge
    // reach; past that it makes no difference how far it is.
    const float far = widest + kRoadRampReach + reach + 1.0f;
    // Per laid road near this one: (stretch of this road's samples, segment of the laid road near it).
    constexpr size_t kStretch = 16;
    std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> near;
    for (size_t c = 0; c < count; c += kStretch) {
        const size_t end = std::min(count, c + kStretch);
        glm::vec2 lo = line[c], hi = line[c];
        for (size_t i = c + 1; i < end; ++i) {
            lo = glm::min(lo, line[i]);
            hi = glm::max(hi, line[i]);
        }
        const auto stretch = static_cast<uint32_t>(c / kStretch);
        cells.near(lo - far, hi + far, [&](const RoadCells::Entry& e) {
            near[e.road].push_back({stretch, e.segment});
        });
    }
    std::vector<float> dist, across;
    std::vector<size_t> nearest;
    for (auto& [road, pairs] : near) {
        const LaidRoad& a = laid[road];
        const std::vector<glm::vec2>& al = *a.line;
        if (al.size() < 2) continue;
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        const size_t base = pairs.front().first * kStretch;
        const size_t span = std::min(count, (pairs.back().first + 1) * kStretch) - base;
        dist.assign(span, kInf);
        across.assign(span, 0.0f);
        nearest.assign(span, 0);
        // The nearest segment of each sample, among the laid road's segments near its stretch (in order,
        // so a tie goes to the first, as over the whole line).
        for (size_t p = 0; p < pairs.size();) {
            size_t q = p;
            while (q < pairs.size() && pairs[q].first == pairs[p].first) ++q;
            const size_t first = pairs[p].first * kStretch, last = std::min(count, first + kStretch);
            for (size_t i = first; i < last; ++i) {
                float best = kInf, bestT = 0.0f;
                size_t bestSeg = 0;
                for (size_t e = p; e < q; ++e) {
                    const size_t s = pairs[e].second;
                    const glm::vec2 a0 = al[s], d = al[s + 1] - a0;
                    const float len2 = glm::dot(d, d);
                    const float t =
                        len2 > 0.0f ? std::clamp(glm::dot(line[i] - a0, d) / len2, 0.0f, 1.0f) : 0.0f;
                    const float dd = glm::distance(line[i], a0 + d * t);
                    if (dd < best) {
                        best = dd;
                        bestSeg = s;
                        bestT = t;
                    }
                }
                dist[i - base] = best;
                nearest[i - base] = bestSeg;
                across[i - base] =
                    a.heights[bestSeg] +
                    (a.heights[std::min(bestSeg + 1, al.size() - 1)] - a.heights[bestSeg]) * bestT;
            }
            p = q;
        }
        // Samples outside the stretches near the laid road are far from it.
        auto D = [&](size_t k) { return k >= base && k - base < span ? dist[k - base] : kInf; };
        auto A = [&](size_t k) { return across[k - base]; };
        // Runs of samples whose flat overlaps the earlier road's.
        const float overlap = a.flat + flat;
        for (size_t i = base; i < base + span;) {
            if (D(i) >= overlap) {
                ++i;
                continue;
            }
            size_t first = i, last = i;
            while (last + 1 < count && D(last + 1) < overlap) ++last;
            i = last + 1;
            // A loop's run through its closing point is met once, from its start.
            if (closed && last + 1 == count && first > 0 && D(0) < overlap) break;
            // The ramp is long enough for the largest difference along it (this road's own profile may
            // run away from the earlier road's height), found by lengthening it a few times.
            float ramp = kRoadRampMin;
            for (int pass = 0; pass < 4; ++pass) {
                float gap = 0.0f;
                for (size_t k = first; k > 0 && D(k - 1) < a.flat + ramp; --k)
                    gap = std::max(gap, std::abs(A(k - 1) - heights[k - 1]));
                for (size_t k = first; k < count && D(k) < a.flat + ramp; ++k)
                    gap = std::max(gap, std::abs(A(k) - heights[k]));
                for (size_t k = first; k <= last; ++k) gap = std::max(gap, std::abs(A(k) - heights[k]));
                ramp = std::max(ramp, std::clamp(kRoadRamp * gap, kRoadRampMin, kRoadRampReach));
            }
            // Out along this road as far as the ramp and its verge reach, and the earlier road's line
            // beside that stretch.
            const float zone = a.flat + ramp + reach;
            size_t lo = first, hi = last;
            while (lo > 0 && D(lo - 1) < zone) --lo;
            while (hi + 1 < count && D(hi + 1) < zone) ++hi;
            size_t j0 = nearest[lo - base], j1 = nearest[lo - base];
            for (size_t k = lo; k <= hi; ++k) {
                j0 = std::min(j0, nearest[k - base]);
                j1 = std::max(j1, nearest[k - base] + 1);
            }
            const size_t margin = static_cast<size_t>(std::ceil(reach)) + 2;  // samples are about 1 m apart
            j0 = j0 > margin ? j0 - margin : 0;
            j1 = std::min(al.size() - 1, j1 + margin);
            const auto b = static_cast<std::ptrdiff_t>(j0), e = static_cast<std::ptrdiff_t>(j1) + 1;
            other.reset();
            rasterLine(f, std::vector<glm::vec2>(al.begin() + b, al.begin() + e),
                       std::vector<float>(a.heights.begin() + b, a.heights.begin() + e), a.flat + ramp,
                       other);
            // Walk the small raster of the meeting, not the whole of this road's stamp.
            for (size_t k : other.touched) {
                if (stamp.distance[k] == kInf) continue;
                const float w = smoothStep(a.flat, a.flat + ramp, other.distance[k]);
                stamp.height[k] = other.height[k] + (stamp.height[k] - other.height[k]) * w;
            }
        }
    }
}

std::vector<float> stampRoad(Heightfield& f, const RoadDesc& r, const std::vector<glm::vec2>& line,
                             const std::vector<Crossing>& crossings, const std::vector<LaidRoad>& laid,
                             RoadCells& cells, Stamp& stamp, Stamp& other, std::vector<uint8_t>& locked) {
    const float half = 0.5f * r.width;
    // One cell past the edge is flat too, so no triangle at the edge leans.
    const float flat = half + f.cell();
    const float reach = flat + std::max(r.verge, 0.0f);
    std::vector<float> heights = profileAlong(f, line, r.track ? 6.0f : 25.0f, r.closed);
    liftOver(heights, crossings);
    stamp.reset();
    rasterLine(f, line, heights, reach, stamp);
    meetLaidRoads(f, line, heights, flat, reach, r.closed, laid, cells, stamp, other);
    for (size_t k : stamp.touched) {
        const int i = static_cast<int>(k % static_cast<size_t>(f.resolution()));
        const int j = static_cast<int>(k / static_cast<size_t>(f.resolution()));
        const float d = stamp.distance[k], target = stamp.height[k];
        if (d <= flat) {
            f.setSample(i, j, target);
            locked[k] = 1;
            if (d <= half + 0.5f * f.cell()) {
                f.paint(i, j, r.surface);
                f.setUse(i, j, GroundUse::Road);
            }
        } else if (!locked[k]) {
            const float w = 1.0f - smoothStep(flat, reach, d);
            f.setSample(i, j, f.sample(i, j) + (target - f.sample(i, j)) * w);
        }
    }
    return heights;
}

// The road's flat under a bridge and out to where the water's banks reach: the banks leave it as it is,
// so the road meets the deck's ends.
void keepRoad(const Heightfield& f, const RoadDesc& r, const std::vector<glm::vec2>& line, const Crossing& c,
              float bank, Stamp& stamp, std::vector<uint8_t>& keep) {
    const size_t past = static_cast<size_t>(bank) + 2;  // samples are about 1 m apart
    const size_t first = c.first > past ? c.first - past : 0;
    const size_t last = std::min(line.size() - 1, c.last + past);
    const std::vector<glm::vec2> part(line.begin() + static_cast<std::ptrdiff_t>(first),
                                      line.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    stamp.reset();
    rasterLine(f, part, std::vector<float>(part.size(), 0.0f), 0.5f * r.width + f.cell(), stamp);
    for (size_t k : stamp.touched) keep[k] = 1;
}

// What `locked` holds for a pad's flat (a road's flat holds 1).
constexpr uint8_t kPadFlat = 2;

// A pad's flat, with the ground round it eased to its height; a road runs into it on a ramp of
// kRoadRamp, as it meets another road.
void stampPad(Heightfield& f, const PadDesc& p, std::vector<uint8_t>& locked) {
    const float height = p.height ? *p.height : f.heightAt(p.center.x, p.center.y);
    const float flat = p.radius + f.cell();
    const float skirt = std::max(6.0f, 0.6f * p.radius);
    forDisc(f, p.center, flat + std::max(skirt, kRoadRampReach), [&](int i, int j, float d) {
        const size_t k = indexOf(f, i, j);
        if (d <= flat) {
            f.setSample(i, j, height);
            locked[k] = kPadFlat;
            if (d <= p.radius) {
                f.paint(i, j, p.surface);
                f.setUse(i, j, GroundUse::Pad);
            }
            return;
        }
        if (locked[k] == kPadFlat) return;
        // A road runs down (or up) to the pad on a ramp instead of meeting it in a step.
        const float gap = height - f.sample(i, j);
        const float reach = locked[k] ? std::clamp(kRoadRamp * std::abs(gap), skirt, kRoadRampReach) : skirt;
        f.setSample(i, j, f.sample(i, j) + gap * (1.0f - smoothStep(flat, flat + reach, d)));
    });
}

// The bed of still water: deepest in the middle, at the shore just below the surface; beyond the shore
// a bank rises from just above the surface into the ground around. `d` is the distance from the shore
// line inwards (negative outside).
float waterGround(float ground, float level, float depth, float inside, float halfWidth, float bank) {
    if (inside >= 0.0f) {
        const float t = std::clamp(inside / std::max(halfWidth, 0.01f), 0.0f, 1.0f);
        const float bed = level - 0.4f - (depth - 0.4f) * (1.0f - (1.0f - t) * (1.0f - t));
        return std::min(ground, bed);
    }
    const float out = -inside;
    // Low ground is raised above the surface so the water's edge stays inside its bank; high ground is
    // cut down to a bank of about 1 in 2.
    const float slope = level + 0.25f + 0.5f * out;
    const float shaped = std::clamp(ground, level + 0.25f, slope);
    const float w = smoothStep(0.5f * bank, bank, out);
    return shaped + (ground - shaped) * w;
}

float waterLevel(const Heightfield& f, const WaterDesc& w, const std::vector<glm::vec2>& line) {
    if (w.level) return *w.level;
    if (w.shape == WaterShape::Lake) return f.heightAt(w.center.x, w.center.y) - 0.3f;
    float low = std::numeric_limits<float>::infinity();
    for (glm::vec2 p : line) low = std::min(low, f.heightAt(p.x, p.y));
    return (std::isfinite(low) ? low : 0.0f) - 0.3f;
}

void stampWater(Heightfield& f, const WaterDesc& w, float level, const std::vector<glm::vec2>& line,
                SurfaceKind bankSurface, const std::vector<uint8_t>& keep, Stamp& stamp) {
    const float bank = kBank;
    auto apply = [&](int i, int j, float inside, float halfWidth) {
        if (inside < 0.0f && keep[indexOf(f, i, j)]) return;  // a bridge's road on the bank
        f.setSample(i, j, waterGround(f.sample(i, j), level, w.depth, inside, halfWidth, bank));
        if (inside >= -3.0f) {
            f.paint(i, j, bankSurface);
            f.setUse(i, j, GroundUse::Water);
        }
    };
    if (w.shape == WaterShape::Lake) {
        forDisc(f, w.center, w.radius + bank,
                [&](int i, int j, float d) { apply(i, j, w.radius - d, w.radius); });
        return;
    }
    const float half = 0.5f * w.width;
    stamp.reset();
    rasterLine(f, line, std::vector<float>(line.size(), 0.0f), half + bank, stamp);
    for (size_t k : stamp.touched) {
        const int i = static_cast<int>(k % static_cast<size_t>(f.resolution()));
        const int j = static_cast<int>(k / static_cast<size_t>(f.resolution()));
        apply(i, j, half - stamp.distance[k], half);
    }
}

// Free ground too steep to hold soil shows the environment's steep surface.
void paintSlopes(Heightfield& f, SurfaceKind steep, SurfaceKind ground) {
    const int n = f.resolution();
    const float minUp = std::cos(glm::radians(32.0f));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (f.useSample(i, j) == GroundUse::Free && f.surfaceSample(i, j) == ground &&
                f.sampleNormal(i, j).y < minUp)
                f.paint(i, j, steep);
}

}  // namespace

TerrainBuild buildTerrain(const WorldDesc& desc) {
    const TerrainDesc& t = desc.terrain;
    TerrainBuild out;
    out.field = std::make_shared<Heightfield>(t.resolution, t.size);
    Heightfield& f = *out.field;
    const Environment& env = environmentOf(desc.environment);
    Stamp stamp(f.heights().size());
    std::vector<uint8_t> locked(f.heights().size(), 0);

    baseNoise(f, t);
    for (const CliffDesc& c : desc.cliffs) stampCliff(f, c);
    for (const PatchDesc& p : desc.patches) stampPatch(f, p);
    // Water levels come from the ground before the roads, so a road's bridge can clear them.
    for (const WaterDesc& w : desc.water) {
        out.waterLines.push_back(w.shape == WaterShape::River ? sampleSpline(w.points, false, 1.0f)
                                                              : std::vector<glm::vec2>{});
        out.waterLevels.push_back(waterLevel(f, w, out.waterLines.back()));
    }
    std::vector<uint8_t> keep(f.heights().size(), 0);
    Stamp other(f.heights().size());
    std::vector<LaidRoad> laid;
    RoadCells cells(t.size);
    out.roadLines.reserve(desc.roads.size());  // `laid` points into it
    for (size_t r = 0; r < desc.roads.size(); ++r) {
        const RoadDesc& road = desc.roads[r];
        out.roadLines.push_back(sampleSpline(road.points, road.closed, 1.0f));
        const std::vector<glm::vec2>& line = out.roadLines.back();
        const std::vector<Crossing> crossings =
            crossingsOf(road, line, desc.water, out.waterLines, out.waterLevels);
        const std::vector<float> heights =
            stampRoad(f, road, line, crossings, laid, cells, stamp, other, locked);
        laid.push_back({&line, heights, 0.5f * road.width + f.cell()});
        cells.add(static_cast<uint32_t>(r), line);
        for (const Crossing& c : crossings) {
            BridgeSpan b{r, c.first, {}, road.width};
            for (size_t i = c.first; i <= c.last; ++i) b.line.push_back({line[i].x, heights[i], line[i].y});
            if (b.line.size() < 2) continue;
            keepRoad(f, road, line, c, kBank, stamp, keep);
            out.bridges.push_back(std::move(b));
        }
    }
    for (const PadDesc& p : desc.pads) stampPad(f, p, locked);
    for (size_t k = 0; k < desc.water.size(); ++k)
        stampWater(f, desc.water[k], out.waterLevels[k], out.waterLines[k], env.bank, keep, stamp);
    paintSlopes(f, env.steep, t.ground);
    return out;
}

}  // namespace br
