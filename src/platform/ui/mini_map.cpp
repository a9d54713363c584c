/*
 * Paints a round map into an RGBA picture on the CPU, once per lateUpdate. draw first has resize
 * provide the picture, then sets the view (centre_, up_, right_, metresPerPixel_), then paints
 * ground, route, other vehicles, goal and player, so later marks cover earlier ones. toPixel
 * depends on that view, so the view must be set before any mark is placed. Between draws, pixelOf
 * and colorAt answer for the last picture drawn.
 */
#include "platform/ui/mini_map.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/widgets.h"
#include "platform/world/world_map.h"

namespace br {
namespace {

// The ring round the map, pixels.
constexpr float kRim = 3.0f;
constexpr Color kRimColor{0.08f, 0.09f, 0.10f, 0.9f};
constexpr Color kEdge{0.05f, 0.05f, 0.06f, 1.0f};

// Drops the height: world x and z become x and y of the map plane, so north (+Z) is +y here.
glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

// Cross product of a-b and a-p: its sign tells on which side of the line p lies, and 0 means on
// it.
float edgeSide(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

void MiniMap::start() { resize(); }

void MiniMap::lateUpdate() { draw(); }

void MiniMap::resize() {
    // At the smallest size, 32, the circle inside the ring has radius 13, which still holds the
    // player's arrow (farthest corner about 11 from the centre).
    const int n = std::clamp(pixels, 32, 1024);
    // While the size stays the same, the same texture is redrawn in place. The RawImage is handed
    // the picture only when one is made, so it has to be on the object by then.
    if (!picture_ || picture_->width != n) {
        picture_ = Texture::filled(n, n, 0u);
        if (auto* image = getComponent<RawImage>()) image->texture = picture_;
    }
}

// Projects the offset from the centre onto the view's axes; the up part is subtracted because rows
// count downward. With 160 pixels across 260 m, a pixel is 1.625 m, so a point 65 m straight ahead
// lands at (80, 80 - 40) = (80, 40).
glm::vec2 MiniMap::toPixel(glm::vec2 xz) const {
    const float r = 0.5f * static_cast<float>(picture_ ? picture_->width : pixels);
    const glm::vec2 d = xz - centre_;
    return {r + glm::dot(d, right_) / metresPerPixel_, r - glm::dot(d, up_) / metresPerPixel_};
}

glm::vec2 MiniMap::pixelOf(glm::vec3 world) const { return toPixel(flat(world)); }

std::uint32_t MiniMap::colorAt(int x, int y) const {
    if (!picture_ || x < 0 || y < 0 || x >= picture_->width || y >= picture_->height) return 0;
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(picture_->width) + static_cast<size_t>(x)) * 4;
    const auto& p = picture_->rgba;
    // The first byte is widened before its shift: promoted to a plain int, a value of 128 or more
    // shifted by 24 would reach the sign bit.
    return static_cast<std::uint32_t>(p[at]) << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3];
}

// Needs picture_ to exist, which draw ensures through resize. Overwrites without blending, and
// drops pixels off the picture or on the ring, so callers may pass shapes that stick out.
void MiniMap::put(int x, int y, std::uint32_t rgba) {
    const int n = picture_->width;
    if (x < 0 || y < 0 || x >= n || y >= n) return;
    const float r = 0.5f * static_cast<float>(n), dx = static_cast<float>(x) + 0.5f - r,
                dy = static_cast<float>(y) + 0.5f - r;
    if (dx * dx + dy * dy > (r - kRim) * (r - kRim)) return;  // only inside the ring
    std::uint8_t* px =
        &picture_->rgba[(static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4];
    px[0] = static_cast<std::uint8_t>(rgba >> 24);
    px[1] = static_cast<std::uint8_t>(rgba >> 16);
    px[2] = static_cast<std::uint8_t>(rgba >> 8);
    px[3] = static_cast<std::uint8_t>(rgba);
}

void MiniMap::dot(glm::vec2 at, float radius, std::uint32_t fill, std::uint32_t edge) {
    const float outer = radius + 1.5f;
    for (int y = static_cast<int>(std::floor(at.y - outer)); y <= static_cast<int>(std::ceil(at.y + outer));
         ++y)
        for (int x = static_cast<int>(std::floor(at.x - outer));
             x <= static_cast<int>(std::ceil(at.x + outer)); ++x) {
            const float d =
                glm::length(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - at);
            if (d <= radius)
                put(x, y, fill);
            else if (d <= outer)
                put(x, y, edge);
        }
}

// Tests each pixel centre's distance to the nearest point of the segment, which gives round ends
// that join up where route pieces meet. The box is cut to the picture, so a far-off waypoint adds
// no loop steps outside it.
void MiniMap::segment(glm::vec2 a, glm::vec2 b, float halfWidth, std::uint32_t rgba) {
    const int n = picture_->width;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - halfWidth)));
    const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + halfWidth)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - halfWidth)));
    const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + halfWidth)));
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // Two equal points would divide by zero; t = 0 draws a disc instead.
            const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            if (glm::length(p - (a + ab * t)) <= halfWidth) put(x, y, rgba);
        }
}

void MiniMap::draw() {
    resize();
    const int n = picture_->width;
    const float r = 0.5f * static_cast<float>(n);
    // Looking straight up or down leaves no ground direction, so the previous up direction stands
    // in for the heading.
    glm::vec2 heading = up_;
    if (const GameObject* p = player.get()) {
        centre_ = flat(p->transform().position());
        const glm::vec2 f = flat(p->transform().forward());
        if (glm::length(f) > 1e-3f) heading = glm::normalize(f);
    }
    up_ = northUp ? glm::vec2(0.0f, 1.0f) : heading;
    // A quarter turn clockwise from up: north (0, 1) gives east (1, 0).
    right_ = {up_.y, -up_.x};
    metresPerPixel_ =
        std::isfinite(metresAcross) && metresAcross > 1.0f ? metresAcross / static_cast<float>(n) : 1.0f;

    // The ground: each pixel inside the ring takes the colour of the map under it, stepping through the
    // map's texels as the pixels step across and down.
    const std::uint32_t outside = packColor(mapcolors::kOutside), rim = packColor(kRimColor);
    const WorldMap* m = map.get();
    const Texture* t = m ? m->picture.get() : nullptr;
    const float k = m ? metresPerPixel_ / m->metresPerTexel : 0.0f;
    // Texel (u, v) at the centre of pixel (0, 0), and its steps along a row and down a column.
    glm::vec2 origin{0.0f}, alongRow{0.0f}, downColumn{0.0f};
    if (m) {
        // World position of the centre of pixel (0, 0), half a pixel in from the top-left corner.
        // Texel rows run from max.y downward, hence the flipped y in the origin and both steps.
        const glm::vec2 corner = centre_ + (right_ * (0.5f - r) + up_ * (r - 0.5f)) * metresPerPixel_;
        origin = {(corner.x - m->min.x) / m->metresPerTexel, (m->max.y - corner.y) / m->metresPerTexel};
        alongRow = {right_.x * k, -right_.y * k};
        downColumn = {-up_.x * k, up_.y * k};
    }
    std::uint8_t* out = picture_->rgba.data();
    const float inner2 = (r - kRim) * (r - kRim), outer2 = r * r;
    for (int y = 0; y < n; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - r;
        // Starting each row from origin keeps rounding from the per-pixel additions from building
        // up over the rows.
        glm::vec2 uv = origin + downColumn * static_cast<float>(y);
        for (int x = 0; x < n; ++x, uv += alongRow, out += 4) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float d2 = dx * dx + dy * dy;
            std::uint32_t c = 0u;
            if (d2 > outer2) {
                c = 0u;
            } else if (d2 > inner2) {
                c = rim;
            } else if (t && uv.x >= 0.0f && uv.y >= 0.0f && uv.x < static_cast<float>(t->width) &&
                       uv.y < static_cast<float>(t->height)) {
                // The range is tested on the floats because the casts truncate toward zero: a
                // coordinate of -0.5 would otherwise become texel 0.
                const std::uint8_t* s = &t->rgba[(static_cast<size_t>(uv.y) * static_cast<size_t>(t->width) +
                                                  static_cast<size_t>(uv.x)) *
                                                 4];
                std::copy(s, s + 4, out);
                // The loop header still advances uv and out, so both stay in step with x.
                continue;
            } else {
                c = outside;
            }
            out[0] = static_cast<std::uint8_t>(c >> 24);
            out[1] = static_cast<std::uint8_t>(c >> 16);
            out[2] = static_cast<std::uint8_t>(c >> 8);
            out[3] = static_cast<std::uint8_t>(c);
        }
    }

    if (const LineRenderer* line = route.get()) {
        const std::vector<glm::vec3> way = line->worldPositions();
        for (size_t i = 1; i < way.size(); ++i)
            segment(toPixel(flat(way[i - 1])), toPixel(flat(way[i])), 1.8f, packColor(kRoute));
    }
    const std::uint32_t edge = packColor(kEdge);
    for (const Handle<GameObject>& h : others)
        if (const GameObject* g = h.get(); g && g->activeInHierarchy()) {
            const glm::vec2 at = toPixel(flat(g->transform().position()));
            // Vehicles beyond this distance are left out rather than held on the rim like the
            // goal; put trims a dot that touches the ring.
            if (glm::length(at - glm::vec2(r)) < r - kRim - 3.0f) dot(at, 3.5f, packColor(kOther), edge);
        }
    if (goal)
        if (const std::optional<glm::vec3> g = goal()) {
            glm::vec2 at = toPixel(flat(*g));
            // Off the map: on its rim, in the goal's direction.
            const glm::vec2 d = at - glm::vec2(r);
            // The goal's dot is 6.5 pixels in radius with its edge, so stopping 7 short of the
            // ring shows it whole. For 160 pixels the reach is 70.
            const float reach = r - kRim - 7.0f;
            if (glm::length(d) > reach) at = glm::vec2(r) + glm::normalize(d) * reach;
            dot(at, 5.0f, packColor(kGoal), edge);
        }

    // The player: an arrow at the centre along its heading (straight up while the map turns with it).
    const glm::vec2 c(r);
    // Picture y grows downward, so the heading's y is negated: north (0, 1) becomes (0, -1), up
    // the picture.
    const glm::vec2 h = northUp ? glm::vec2(heading.x, -heading.y) : glm::vec2(0.0f, -1.0f);
    const glm::vec2 s{-h.y, h.x};
    // Fills the pixels whose centres lie on the same side of all three edges; accepting either
    // sign makes the corner order irrelevant. The larger triangle goes first and leaves a dark
    // border around the smaller one. Its corners stay within 11 pixels of the centre, inside the
    // 14 scanned.
    auto triangle = [&](float grow, std::uint32_t rgba) {
        const glm::vec2 tip = c + h * (9.0f + grow), left = c - h * (6.0f + grow) + s * (6.5f + grow),
                        right = c - h * (6.0f + grow) - s * (6.5f + grow);
        for (int y = static_cast<int>(r) - 14; y <= static_cast<int>(r) + 14; ++y)
            for (int x = static_cast<int>(r) - 14; x <= static_cast<int>(r) + 14; ++x) {
                const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const float e0 = edgeSide(tip, left, p), e1 = edgeSide(left, right, p),
                            e2 = edgeSide(right, tip, p);
                if ((e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f) || (e0 <= 0.0f && e1 <= 0.0f && e2 <= 0.0f))
                    put(x, y, rgba);
            }
    };
    triangle(1.5f, edge);
    triangle(0.0f, packColor(kPlayer));
    // Raised once the pixels are complete, since the texture object itself stays the same between
    // draws.
    picture_->revision++;
}

}  // namespace br
