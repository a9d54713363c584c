/*
 * Defines the icon set as lists of simple shapes in a unit square and finds drawings by name. The
 * first lookup makes build fill a map, which table then keeps unchanged for the rest of the
 * process, so pointers handed out stay valid. Shape order within a drawing is part of the picture:
 * later shapes are painted over earlier ones, and details such as the lock's keyhole rely on it.
 */
#include "platform/ui/icons.h"

#include <cmath>
#include <map>
#include <string>

namespace br {
namespace {

using glm::vec2;
using Kind = IconShape::Kind;
constexpr float kPi = 3.14159265f;

// White is the helpers' default because colours are multiplied by the tint: a white shape takes on
// the widget's colour exactly.
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kGold{1.0f, 0.78f, 0.16f, 1.0f};
constexpr Color kGoldDark{0.80f, 0.50f, 0.05f, 1.0f};
constexpr Color kGoldLight{1.0f, 0.93f, 0.55f, 1.0f};
// There is no way to cut a hole in a shape, so holes and inner details are painted in this colour
// on top. They are opaque, not see-through.
constexpr Color kDark{0.08f, 0.10f, 0.13f, 1.0f};

// These helpers fill IconShape by position: kind, points, radius, width, from, to, closed, color.
// Reordering its float fields would still compile but would swap their meanings here.
IconShape disc(vec2 c, float r, Color col = kWhite) { return {Kind::Disc, {c}, r, 0.0f, 0, 0, false, col}; }
IconShape ring(vec2 c, float r, float w, Color col = kWhite) {
    return {Kind::Ring, {c}, r, w, 0, 0, false, col};
}
// `to` must not be below `from`, or covers in the rasteriser paints nothing. An arc across the +x
// axis therefore starts at a negative angle or ends beyond 2 pi.
IconShape arc(vec2 c, float r, float w, float from, float to, Color col = kWhite) {
    return {Kind::Arc, {c}, r, w, from, to, false, col};
}
IconShape fill(std::vector<vec2> p, Color col = kWhite) {
    return {Kind::Fill, std::move(p), 0, 0, 0, 0, false, col};
}
IconShape stroke(std::vector<vec2> p, float w, bool closed = false, Color col = kWhite) {
    return {Kind::Stroke, std::move(p), 0, w, 0, 0, closed, col};
}
// lo is the bottom-left corner and hi the top-right; the other two corners are mixed from them,
// giving a counter-clockwise outline.
IconShape box(vec2 lo, vec2 hi, Color col = kWhite) {
    return fill({lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}, col);
}

// A regular star of `points` tips between radius `outer` and `inner`, first tip straight up.
std::vector<vec2> starPoints(vec2 c, int points, float outer, float inner, float turn = 0.0f) {
    std::vector<vec2> p;
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between outer and inner radius, pi / points apart. Five tips make ten
        // corners, 36 degrees apart: a tip at 90 degrees, a notch at 126, the next tip at 162.
        float a = kPi * 0.5f + turn + kPi * static_cast<float>(i) / static_cast<float>(points);
        float r = i % 2 ? inner : outer;
        p.push_back(c + r * vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

std::vector<vec2> gearPoints(vec2 c, int teeth, float outer, float inner) {
    std::vector<vec2> p;
    const float step = 2.0f * kPi / static_cast<float>(teeth);
    for (int i = 0; i < teeth; ++i) {
        float a = step * static_cast<float>(i);
        // Four corners a tooth: root, tip, tip, root. The offsets are fractions of the pitch once
        // multiplied by 1.6, so roots lie at 0.48 of it to either side. With 8 teeth that is 21.6
        // degrees of a 45 degree pitch; beyond half a pitch neighbouring teeth would overlap and
        // the outline would cross itself.
        for (auto [da, r] : {std::pair{-0.30f, inner}, {-0.18f, outer}, {0.18f, outer}, {0.30f, inner}})
            p.push_back(c + r * vec2(std::cos(a + da * step * 1.6f), std::sin(a + da * step * 1.6f)));
    }
    return p;
}

// Concave outlines are made of convex pieces, so they fill cleanly.
std::vector<IconShape> speakerBody() {
    // The two pieces overlap between x = -0.45 and -0.40, so no seam shows where they meet.
    return {box({-0.85f, -0.30f}, {-0.40f, 0.30f}),
            fill({{-0.45f, -0.30f}, {0.05f, -0.75f}, {0.05f, 0.75f}, {-0.45f, 0.30f}})};
}

std::vector<IconShape> with(std::vector<IconShape> a, std::initializer_list<IconShape> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::map<std::string, IconDrawing, std::less<>> build() {
    std::map<std::string, IconDrawing, std::less<>> m;
    // Adding a name a second time replaces the earlier drawing.
    auto add = [&m](std::string_view name, std::vector<IconShape> shapes) {
        // The key is a copy, but the drawing's own name is a view of the argument. It must be a
        // string literal; a temporary string would leave the view dangling.
        m[std::string(name)] = IconDrawing{name, std::move(shapes)};
    };
    add("coin", {disc({0, 0}, 0.95f, kGoldDark), disc({0, 0}, 0.80f, kGold),
                 ring({0, 0}, 0.62f, 0.08f, kGoldDark), box({-0.12f, -0.38f}, {0.12f, 0.38f}, kGoldDark),
                 arc({0, 0}, 0.80f, 0.10f, 1.9f, 2.9f, kGoldLight)});
    constexpr Color gemA{0.30f, 0.80f, 1.0f, 1.0f}, gemB{0.12f, 0.52f, 0.92f, 1.0f},
        gemC{0.75f, 0.96f, 1.0f, 1.0f};
    add("gem",
        {fill({{-0.95f, 0.25f}, {-0.50f, 0.80f}, {0.50f, 0.80f}, {0.95f, 0.25f}, {0.0f, -0.90f}}, gemB),
         fill({{-0.50f, 0.25f}, {0.50f, 0.25f}, {0.0f, -0.90f}}, gemA),
         fill({{-0.50f, 0.80f}, {0.50f, 0.80f}, {0.30f, 0.25f}, {-0.30f, 0.25f}}, gemC)});
    constexpr Color steel{0.82f, 0.85f, 0.90f, 1.0f}, lockBody{0.98f, 0.76f, 0.20f, 1.0f};
    // The body follows the shackle and hides the lower ends of its legs; the keyhole comes last.
    add("lock", {arc({0, 0.15f}, 0.45f, 0.18f, 0.0f, kPi, steel), box({-0.45f, 0.0f}, {-0.27f, 0.15f}, steel),
                 box({0.27f, 0.0f}, {0.45f, 0.15f}, steel), box({-0.72f, -0.90f}, {0.72f, 0.05f}, lockBody),
                 disc({0, -0.32f}, 0.14f, kDark), box({-0.06f, -0.68f}, {0.06f, -0.35f}, kDark)});
    add("play", {fill({{-0.55f, -0.80f}, {0.85f, 0.0f}, {-0.55f, 0.80f}})});
    // The disc of 0.72 reaches just past the gear's roots at 0.70, which rounds the valleys
    // between the teeth.
    add("settings",
        {fill(gearPoints({0, 0}, 8, 0.95f, 0.70f)), disc({0, 0}, 0.72f), disc({0, 0}, 0.30f, kDark)});
    // The waves are centred on the cone's mouth at x = 0.05 and spread 0.8 radians, about 46
    // degrees, to each side.
    add("speaker_on", with(speakerBody(), {arc({0.05f, 0}, 0.40f, 0.12f, -0.8f, 0.8f),
                                           arc({0.05f, 0}, 0.75f, 0.12f, -0.8f, 0.8f)}));
    add("speaker_off", with(speakerBody(), {stroke({{0.35f, -0.35f}, {0.95f, 0.35f}}, 0.16f),
                                            stroke({{0.35f, 0.35f}, {0.95f, -0.35f}}, 0.16f)}));
    add("video", {fill({{-0.95f, -0.55f}, {0.35f, -0.55f}, {0.35f, 0.55f}, {-0.95f, 0.55f}}),
                  fill({{0.45f, -0.10f}, {0.95f, -0.50f}, {0.95f, 0.50f}, {0.45f, 0.10f}}),
                  fill({{-0.50f, -0.28f}, {0.0f, 0.0f}, {-0.50f, 0.28f}}, kDark)});
    add("shop", {stroke({{-0.95f, 0.70f}, {-0.65f, 0.70f}, {-0.40f, -0.35f}, {0.65f, -0.35f}}, 0.13f),
                 fill({{-0.60f, 0.45f}, {0.92f, 0.45f}, {0.70f, -0.15f}, {-0.45f, -0.15f}}),
                 disc({-0.30f, -0.68f}, 0.17f), disc({0.55f, -0.68f}, 0.17f)});
    // A five-pointed star reaches 0.98 up but only about 0.79 down from its centre, so the centre
    // sits a little low to balance it.
    add("star", {fill(starPoints({0, -0.05f}, 5, 0.98f, 0.42f), kGold),
                 fill(starPoints({0, -0.05f}, 5, 0.62f, 0.26f), kGoldLight)});
    // The handles are half circles facing outwards. The right one runs from -pi/2 to pi/2, because
    // 1.5 pi to 0.5 pi would be an empty range.
    add("trophy",
        {fill({{-0.60f, 0.85f}, {0.60f, 0.85f}, {0.45f, 0.05f}, {0.0f, -0.20f}, {-0.45f, 0.05f}}, kGold),
         arc({-0.55f, 0.45f}, 0.30f, 0.12f, kPi * 0.5f, kPi * 1.5f, kGold),
         arc({0.55f, 0.45f}, 0.30f, 0.12f, -kPi * 0.5f, kPi * 0.5f, kGold),
         box({-0.10f, -0.55f}, {0.10f, -0.15f}, kGoldDark), box({-0.50f, -0.90f}, {0.50f, -0.55f}, kGoldDark),
         fill(starPoints({0, 0.42f}, 5, 0.26f, 0.11f), kGoldLight)});
    // Both hands start at the ring's centre, (0, -0.10); move them together with the ring.
    add("timer",
        {ring({0, -0.10f}, 0.72f, 0.16f), box({-0.18f, 0.70f}, {0.18f, 0.92f}),
         stroke({{0.0f, -0.10f}, {0.0f, 0.38f}}, 0.14f), stroke({{0.0f, -0.10f}, {0.30f, -0.25f}}, 0.14f),
         stroke({{0.55f, 0.55f}, {0.72f, 0.72f}}, 0.14f)});
    constexpr Color fuelRed{0.92f, 0.22f, 0.18f, 1.0f};
    add("fuel",
        {fill({{-0.70f, -0.90f}, {0.55f, -0.90f}, {0.55f, 0.55f}, {0.25f, 0.85f}, {-0.70f, 0.85f}}, fuelRed),
         box({-0.50f, 0.30f}, {0.10f, 0.62f}, kWhite),
         stroke({{0.55f, 0.30f}, {0.85f, 0.30f}, {0.85f, 0.90f}}, 0.12f, false, fuelRed),
         disc({-0.08f, -0.35f}, 0.20f, kWhite)});
    add("arrow",
        {box({-0.85f, -0.22f}, {0.20f, 0.22f}), fill({{0.15f, -0.65f}, {0.92f, 0.0f}, {0.15f, 0.65f}})});
    // The mirror of "arrow": x is negated and the triangle's points are reordered to keep it
    // counter-clockwise.
    add("arrow_left",
        {box({-0.20f, -0.22f}, {0.85f, 0.22f}), fill({{-0.15f, -0.65f}, {-0.15f, 0.65f}, {-0.92f, 0.0f}})});
    add("pause", {box({-0.62f, -0.80f}, {-0.18f, 0.80f}), box({0.18f, -0.80f}, {0.62f, 0.80f})});
    // The arc runs from 45 to 351 degrees, and the arrowhead sits over its starting end.
    add("restart", {arc({0, 0}, 0.68f, 0.20f, kPi * 0.25f, kPi * 1.95f),
                    fill({{0.20f, 0.38f}, {0.85f, 0.95f}, {0.95f, 0.20f}})});
    add("home", {fill({{0.0f, 0.92f}, {0.95f, 0.05f}, {-0.95f, 0.05f}}),
                 box({-0.70f, -0.85f}, {0.70f, 0.10f}), box({-0.20f, -0.85f}, {0.20f, -0.25f}, kDark)});
    add("horn", {box({-0.90f, -0.25f}, {-0.40f, 0.25f}),
                 fill({{-0.45f, -0.25f}, {0.35f, -0.70f}, {0.35f, 0.70f}, {-0.45f, 0.25f}}),
                 arc({0.35f, 0}, 0.35f, 0.10f, -0.9f, 0.9f), arc({0.35f, 0}, 0.60f, 0.10f, -0.9f, 0.9f)});
    add("handbrake", {ring({0, 0}, 0.55f, 0.14f), arc({0, 0}, 0.88f, 0.12f, kPi * 0.70f, kPi * 1.30f),
                      arc({0, 0}, 0.88f, 0.12f, -kPi * 0.30f, kPi * 0.30f),
                      box({-0.08f, -0.05f}, {0.08f, 0.38f}), disc({0, -0.25f}, 0.09f)});
    add("pedals",
        {fill({{-0.85f, -0.85f}, {-0.15f, -0.85f}, {-0.15f, 0.10f}, {-0.85f, 0.10f}}),
         fill({{0.15f, -0.85f}, {0.80f, -0.85f}, {0.80f, 0.85f}, {0.15f, 0.85f}}),
         box({-0.75f, -0.55f}, {-0.25f, -0.45f}, kDark), box({-0.75f, -0.25f}, {-0.25f, -0.15f}, kDark),
         box({0.25f, -0.40f}, {0.70f, -0.30f}, kDark), box({0.25f, 0.05f}, {0.70f, 0.15f}, kDark),
         box({0.25f, 0.50f}, {0.70f, 0.60f}, kDark)});
    add("gas", {fill({{-0.45f, -0.92f}, {0.45f, -0.92f}, {0.50f, 0.92f}, {-0.50f, 0.92f}}),
                box({-0.30f, -0.50f}, {0.30f, -0.38f}, kDark), box({-0.30f, -0.05f}, {0.30f, 0.07f}, kDark),
                box({-0.30f, 0.40f}, {0.30f, 0.52f}, kDark)});
    add("brake",
        {fill({{-0.80f, -0.60f}, {0.80f, -0.60f}, {0.85f, 0.55f}, {-0.85f, 0.55f}}),
         box({-0.60f, -0.30f}, {0.60f, -0.18f}, kDark), box({-0.60f, 0.10f}, {0.60f, 0.22f}, kDark)});
    // appIcon asks for this drawing by name; renaming it would drop the wheel from the game's own
    // icon without an error.
    add("steering_wheel",
        {ring({0, 0}, 0.80f, 0.20f), disc({0, 0}, 0.24f), stroke({{-0.72f, 0.10f}, {0.72f, 0.10f}}, 0.18f),
         stroke({{0.0f, 0.0f}, {0.0f, -0.75f}}, 0.18f)});
    add("tick", {stroke({{-0.75f, 0.0f}, {-0.25f, -0.55f}, {0.80f, 0.60f}}, 0.26f)});
    add("close", {stroke({{-0.65f, -0.65f}, {0.65f, 0.65f}}, 0.24f),
                  stroke({{-0.65f, 0.65f}, {0.65f, -0.65f}}, 0.24f)});
    // The bow's right loop mirrors the left: an angle a becomes pi - a, so 0..1.1 pi turns into
    // -0.1 pi..pi.
    add("gift", {box({-0.80f, -0.85f}, {0.80f, 0.25f}, {0.90f, 0.26f, 0.30f, 1.0f}),
                 box({-0.90f, 0.25f}, {0.90f, 0.55f}, {0.98f, 0.36f, 0.40f, 1.0f}),
                 box({-0.14f, -0.85f}, {0.14f, 0.55f}, kGold),
                 arc({-0.32f, 0.70f}, 0.22f, 0.10f, 0.0f, kPi * 1.1f, kGold),
                 arc({0.32f, 0.70f}, 0.22f, 0.10f, -kPi * 0.1f, kPi, kGold)});
    // The garage's tabs.
    std::vector<vec2> drop{{0.0f, 0.95f}};
    // Thirteen points run clockwise round the bottom of the drop, from 27 to -207 degrees in steps
    // of 19.5. The first is about (0.55, 0.03); the tip added beforehand joins both ends when the
    // outline closes.
    for (int i = 0; i <= 12; ++i) {
        const float a = kPi * (0.15f - 1.30f * static_cast<float>(i) / 12.0f);
        drop.push_back({0.62f * std::cos(a), -0.25f + 0.62f * std::sin(a)});
    }
    add("paint", {fill(drop), disc({-0.22f, -0.30f}, 0.14f, kDark)});
    add("tyre", {ring({0, 0}, 0.72f, 0.30f), disc({0, 0}, 0.24f), box({-0.06f, 0.24f}, {0.06f, 0.45f}),
                 box({-0.06f, -0.45f}, {0.06f, -0.24f}), box({0.24f, -0.06f}, {0.45f, 0.06f}),
                 box({-0.45f, -0.06f}, {-0.24f, 0.06f})});
    // The blade's lower edge rises from 0.20 to 0.40, so the right post is 0.10 taller than the
    // left.
    add("spoiler", {fill({{-0.95f, 0.20f}, {0.95f, 0.40f}, {0.95f, 0.70f}, {-0.95f, 0.42f}}),
                    box({-0.60f, -0.55f}, {-0.42f, 0.25f}), box({0.42f, -0.55f}, {0.60f, 0.35f}),
                    box({-0.95f, -0.85f}, {0.95f, -0.55f})});
    // The third stripe stops at mid height, where its right edge has reached 0.95; carried on at
    // that slant it would leave the unit square.
    add("decal", {fill({{-0.95f, -0.80f}, {-0.55f, -0.80f}, {0.05f, 0.80f}, {-0.35f, 0.80f}}),
                  fill({{-0.35f, -0.80f}, {0.05f, -0.80f}, {0.65f, 0.80f}, {0.25f, 0.80f}}),
                  fill({{0.25f, -0.80f}, {0.65f, -0.80f}, {0.95f, 0.0f}, {0.75f, 0.0f}})});
    // The jaw leaves a gap of 1.6 radians centred on 45 degrees, in line with the handle.
    add("wrench", {stroke({{-0.72f, -0.72f}, {0.18f, 0.18f}}, 0.30f),
                   arc({0.42f, 0.42f}, 0.32f, 0.24f, kPi * 0.25f + 0.8f, kPi * 2.25f - 0.8f)});
    return m;
}

const std::map<std::string, IconDrawing, std::less<>>& table() {
    // A function-local static is built on the first call, and the language makes concurrent first
    // calls wait for it.
    static const auto t = build();
    return t;
}

}  // namespace

const IconDrawing* iconByName(std::string_view name) {
    // std::less<> lets the map compare a string_view with its keys directly, without building a
    // string for each lookup.
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}

std::vector<std::string_view> iconNames() {
    std::vector<std::string_view> names;
    // The map's sorted keys give the stable order. The views come from the drawings and point at
    // literals, so they outlive the returned vector.
    for (auto& [name, drawing] : table()) names.push_back(drawing.name);
    return names;
}

}  // namespace br
