/*
 * Turns vector icon shapes into straight-alpha RGBA pixels on the CPU, by testing sample points
 * against each shape. paintIcon maps image pixels into the icon's unit square and lets covers
 * decide; appIcon does the same with two tests of its own, for the background and the disc, before
 * laying the wheel on top. Both go through paintCoverage, which turns hits into coverage and hands
 * the colour to blend. Painting goes in call order, so later shapes lie over earlier ones. The
 * pixel buffer must already hold size * size * 4 bytes, since painting does not resize it.
 */
#include "platform/ui/icon_raster.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/theme.h"  // its defaults only: no runtime needed

namespace br {
namespace {

constexpr int kSamples = 4;
constexpr float kPi = 3.14159265f;

// Projects p onto the line and clamps t to the ends, which is what gives strokes their round caps.
// From (0,0) to (2,0), p = (3,0) gives t = 6/4, clamped to 1, so the distance is 1. A zero-length
// segment counts as the point a.
float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
}

// Even-odd test: each edge crossed by a ray towards +x flips the answer. j trails i and starts at
// the last point, so the closing edge is included.
bool insidePolygon(glm::vec2 p, const std::vector<glm::vec2>& pts) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const glm::vec2 a = pts[i], b = pts[j];
        // The first comparison is false for a horizontal edge, so the division by b.y - a.y is not
        // reached with zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Whether unit-square point `p` is painted by shape `s`, as the window paints it (outlines are centred
// on their radius or line, strokes have round ends and joints).
bool covers(const IconShape& s, glm::vec2 p) {
    if (s.points.empty()) return false;
    const glm::vec2 c = s.points[0];
    switch (s.kind) {
        case IconShape::Kind::Disc:
            return glm::length(p - c) <= s.radius;
        case IconShape::Kind::Ring:
            return std::abs(glm::length(p - c) - s.radius) <= s.width * 0.5f;
        case IconShape::Kind::Arc: {
            if (std::abs(glm::length(p - c) - s.radius) > s.width * 0.5f) return false;
            // atan2 yields -pi..pi while an arc may end beyond pi, so whole turns are added until
            // the angle reaches `from`. For an arc from 0.5 pi to 1.5 pi, a point at -0.75 pi
            // becomes 1.25 pi and is painted.
            float a = std::atan2(p.y - c.y, p.x - c.x);
            while (a < s.from) a += 2.0f * kPi;
            return a <= s.to;
        }
        case IconShape::Kind::Fill:
            return s.points.size() >= 3 && insidePolygon(p, s.points);
        case IconShape::Kind::Stroke: {
            const size_t n = s.points.size();
            // A lone point has no segment to measure, so it is painted as a round dot.
            if (n == 1) return glm::length(p - c) <= s.width * 0.5f;
            const size_t segments = s.closed ? n : n - 1;
            for (size_t i = 0; i < segments; ++i)
                if (segmentDistance(p, s.points[i], s.points[(i + 1) % n]) <= s.width * 0.5f) return true;
            return false;
        }
    }
    return false;
}

// Straight-alpha "over" of `c` with coverage `a` onto pixel `px`.
void blend(uint8_t* px, Color c, float a) {
    const float dstA = px[3] / 255.0f;
    const float outA = a + dstA * (1.0f - a);
    // Nothing visible on either side: the pixel stays as it is and the division by outA below is
    // avoided.
    if (outA <= 0.0f) return;
    const float src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const float dst = px[i] / 255.0f;
        const float v = (src[i] * a + dst * dstA * (1.0f - a)) / outA;
        px[i] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    px[3] = static_cast<uint8_t>(std::lround(std::clamp(outA, 0.0f, 1.0f) * 255.0f));
}

// Paints whatever `inside` (a point in pixels) says, anti-aliased, in colour `c`.
template <typename Inside>
void paintCoverage(IconPixels& into, int x0, int y0, int x1, int y1, Color c, Inside inside) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, into.size), y1 = std::min(y1, into.size);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits +=
                        inside(glm::vec2(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples));
            if (hits == 0) continue;
            // Coverage scales the colour's own alpha: 4 hits of 16 at alpha 0.8 give 0.2.
            const float a = c.a * static_cast<float>(hits) / (kSamples * kSamples);
            blend(&into.rgba[(static_cast<size_t>(y) * static_cast<size_t>(into.size) +
                              static_cast<size_t>(x)) *
                             4],
                  c, a);
        }
}

}  // namespace

void paintIcon(IconPixels& into, const IconDrawing& icon, float lo, float hi, Color tint) {
    // `half` is a divisor, so hi must be greater than lo. With lo = 0 and hi = 64, the pixel point
    // (64, 0) becomes (1, 1), the icon's top right.
    const float half = (hi - lo) * 0.5f, mid = (lo + hi) * 0.5f;
    const int x0 = static_cast<int>(std::floor(lo)), x1 = static_cast<int>(std::ceil(hi));
    for (const IconShape& s : icon.shapes) {
        const Color c{s.color.r * tint.r, s.color.g * tint.g, s.color.b * tint.b, s.color.a * tint.a};
        // Pixel y grows downwards; the icon's y grows upwards.
        paintCoverage(into, x0, x0, x1, x1, c, [&](glm::vec2 p) {
            return covers(s, glm::vec2((p.x - mid) / half, (mid - p.y) / half));
        });
    }
}

IconPixels appIcon(int size, bool maskable) {
    IconPixels icon;
    icon.size = std::max(size, 1);
    icon.rgba.assign(static_cast<size_t>(icon.size) * static_cast<size_t>(icon.size) * 4, 0);
    const Theme t{};  // the standard theme, whatever the runtime has switched to
    const float s = static_cast<float>(icon.size);
    // A launcher that cuts its own shape keeps the middle 80 %: the picture stays inside it.
    const float inset = maskable ? 0.0f : 0.04f * s, radius = maskable ? 0.0f : 0.22f * s;
    // Clamping p to the inner square finds the nearest corner-circle centre, so one distance test
    // rounds the corners. At size 100 that square runs from 26 to 74; (5, 5) lies about 29.7 from
    // (26, 26), beyond the radius of 22, and stays transparent.
    paintCoverage(icon, 0, 0, icon.size, icon.size, t.background, [&](glm::vec2 p) {
        const glm::vec2 lo(inset + radius), hi(s - inset - radius);
        const glm::vec2 q = glm::clamp(p, lo, hi);
        return p.x >= inset && p.y >= inset && p.x <= s - inset && p.y <= s - inset &&
               glm::length(p - q) <= radius + 1e-4f;
    });
    const float disc = (maskable ? 0.36f : 0.40f) * s, mid = s * 0.5f;
    paintCoverage(icon, 0, 0, icon.size, icon.size, t.accent,
                  [&](glm::vec2 p) { return glm::length(p - glm::vec2(mid)) <= disc; });
    // An icon set without this name still yields the background and disc.
    if (const IconDrawing* wheel = iconByName("steering_wheel"))
        paintIcon(icon, *wheel, mid - disc * 0.78f, mid + disc * 0.78f, t.text);
    return icon;
}

}  // namespace br
