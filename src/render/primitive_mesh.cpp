/*
 * Builds the triangle list of each unit primitive on the CPU, as position and normal pairs with
 * three vertices to a triangle and no index list. The two buildPrimitive overloads pick a builder;
 * the round builders take their segment and ring counts as arguments, so a coarser copy comes out
 * of the same code. Flat faces give their corners one shared normal and so keep hard edges, while
 * round sides get a normal per vertex and are lit smoothly. Nothing is cached: a call returns a
 * new vector that the caller owns.
 */
#include "render/primitive_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace br {
namespace {

// The counts buildPrimitive(p) uses when none are asked for. The arch takes 12 of the 24 segments
// for its half turn, which keeps its steps as fine as a cylinder's. kRings has to stay even, see
// roundedSolid.
constexpr int kSegments = 24;
constexpr int kRings = 12;

// Takes the corners in order around the face and cuts it along the diagonal from a to c, which
// gives six vertices. Corners handed over in crossed order would make two overlapping triangles
// instead of a whole face.
void quad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    for (glm::vec3 p : {a, b, c, a, c, d}) out.push_back({p, n});
}

// For axis 0 and sign -1 the centre is (-0.5, 0, 0), u runs along y and w along z, so the corners
// are (-0.5, ±0.5, ±0.5). The sign turns the normal but not the corner order, so the stored
// normal, not the winding, tells which side is outside.
std::vector<MeshVertex> box() {
    std::vector<MeshVertex> v;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            glm::vec3 u(0.0f), w(0.0f);
            u[(axis + 1) % 3] = 0.5f;
            w[(axis + 2) % 3] = 0.5f;
            glm::vec3 c = n * 0.5f;
            quad(v, c - u - w, c + u - w, c + u + w, c - u + w, n);
        }
    }
    return v;
}

// Also used for normals: with radius 1 and y 0 the point is the unit direction outwards at that
// angle.
glm::vec3 ring(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

// A segment adds twelve vertices, two triangles of the side and one of each cap, so 24 segments
// give 288. The caps repeat the rim's points with a vertical normal, since sharing the side's
// normals would smear the light over the edge.
std::vector<MeshVertex> cylinder(int segments = kSegments) {
    std::vector<MeshVertex> v;
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        glm::vec3 n0 = ring(a0, 1.0f, 0.0f), n1 = ring(a1, 1.0f, 0.0f);
        glm::vec3 b0 = ring(a0, 0.5f, -0.5f), b1 = ring(a1, 0.5f, -0.5f);
        glm::vec3 t0 = ring(a0, 0.5f, 0.5f), t1 = ring(a1, 0.5f, 0.5f);
        for (auto [p, n] : {std::pair{b0, n0}, {b1, n1}, {t1, n1}, {b0, n0}, {t1, n1}, {t0, n0}})
            v.push_back({p, n});
        for (glm::vec3 p : {glm::vec3(0, 0.5f, 0), t0, t1}) v.push_back({p, {0, 1, 0}});
        for (glm::vec3 p : {glm::vec3(0, -0.5f, 0), b1, b0}) v.push_back({p, {0, -1, 0}});
    }
    return v;
}

// A sphere of radius 0.5 whose halves are pulled apart by `stretch` along Y, with a straight side
// between them (a capsule when stretch > 0).
std::vector<MeshVertex> roundedSolid(float stretch, int segments = kSegments, int rings = kRings) {
    std::vector<MeshVertex> v;
    const float pi = std::numbers::pi_v<float>;
    // The lift moves the position only; the normal stays that of the unmoved sphere, so the halves
    // of a capsule are lit like a ball's.
    auto point = [&](int ring, int seg, float lift) {
        float theta = pi * static_cast<float>(ring) / static_cast<float>(rings);  // 0 at the top
        float phi = 2.0f * pi * static_cast<float>(seg) / static_cast<float>(segments);
        glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        return MeshVertex{n * 0.5f + glm::vec3(0.0f, lift, 0.0f), n};
    };
    // In the first and last row two corners of each quad meet in the pole, so one of its two
    // triangles has no area. That is harmless to draw and keeps the vertex count the same for each
    // row.
    for (int r = 0; r < rings; ++r) {
        // With 12 rings, rows 0 to 5 go up and 6 to 11 down, by 0.5 each for a stretch of 1, so a
        // capsule spans y = -1 to 1. With an odd count the split would miss the equator and the
        // straight side would not meet the widest ring.
        float lift = (r < rings / 2 ? 0.5f : -0.5f) * stretch;
        for (int s = 0; s < segments; ++s) {
            MeshVertex a = point(r, s, lift), b = point(r, s + 1, lift);
            MeshVertex c = point(r + 1, s + 1, lift), d = point(r + 1, s, lift);
            for (const MeshVertex& m : {a, b, c, a, c, d}) v.push_back(m);
        }
    }
    // Both edges come from the equator's ring, whose normals are horizontal, so the side joins the
    // halves without a crease. A sphere leaves it out because it would have no height.
    if (stretch > 0.0f) {
        for (int s = 0; s < segments; ++s) {
            MeshVertex a = point(rings / 2, s, 0.5f * stretch), b = point(rings / 2, s + 1, 0.5f * stretch);
            MeshVertex c = point(rings / 2, s + 1, -0.5f * stretch), d = point(rings / 2, s, -0.5f * stretch);
            for (const MeshVertex& m : {a, b, c, a, c, d}) v.push_back(m);
        }
    }
    return v;
}

std::vector<MeshVertex> cone(int segments = kSegments) {
    std::vector<MeshVertex> v;
    // About 26.6 degrees. The side's normal leans up by it: 0.894 outwards and 0.447 up, at right
    // angles to a side that goes 0.5 in for 1 up.
    const float slope = std::atan2(0.5f, 1.0f);  // the side leans in by 0.5 over a height of 1
    const auto n = static_cast<float>(segments);
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / n;
        const float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s + 1) / n;
        const glm::vec3 p0{0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)};
        const glm::vec3 p1{0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)};
        auto side = [&](float a) {
            return glm::vec3(std::cos(slope) * std::cos(a), std::sin(slope), std::cos(slope) * std::sin(a));
        };
        const glm::vec3 tip{0.0f, 0.5f, 0.0f};
        v.push_back({p0, side(a0)});
        v.push_back({p1, side(a1)});
        // The tip has no normal of its own, so each segment uses the direction midway between its
        // two edges; one shared normal pointing up would light the point as if it were flat.
        v.push_back({tip, glm::normalize(side(a0) + side(a1))});
        v.push_back({p0, {0, -1, 0}});
        v.push_back({{0.0f, -0.5f, 0.0f}, {0, -1, 0}});
        v.push_back({p1, {0, -1, 0}});
    }
    return v;
}

void triangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 n) {
    for (glm::vec3 p : {a, b, c}) out.push_back({p, n});
}

// The unit box with a tenth of each side cut off along every edge: six faces, twelve edge bevels and a
// triangle at each corner, each flat.
std::vector<MeshVertex> bevel() {
    std::vector<MeshVertex> v;
    constexpr float h = 0.4f;  // where a face ends and its bevel begins
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            // Places coordinates along a, b and c whichever axes those are in this turn. For a =
            // 1, b = 2, c = 0, at(0.5, -0.4, 0.4) is x 0.4, y 0.5, z -0.4.
            auto at = [&](float pa, float pb, float pc) {
                glm::vec3 p;
                p[a] = pa, p[b] = pb, p[c] = pc;
                return p;
            };
            glm::vec3 n(0.0f);
            n[a] = s;
            quad(v, at(0.5f * s, -h, -h), at(0.5f * s, h, -h), at(0.5f * s, h, h), at(0.5f * s, -h, h), n);
            // The bevel between this face and the next axis's faces.
            for (float t : {-1.0f, 1.0f}) {
                // An axis is paired only with the next one (x with y, y with z, z with x), so with
                // two signs each the twelve edges come out once and not twice.
                glm::vec3 m(0.0f);
                m[a] = s, m[b] = t;
                quad(v, at(0.5f * s, h * t, -h), at(h * s, 0.5f * t, -h), at(h * s, 0.5f * t, h),
                     at(0.5f * s, h * t, h), glm::normalize(m));
            }
        }
    }
    // One triangle for each combination of signs, between the ends of three bevels. The whole
    // shape is 36 + 72 + 24 = 132 vertices.
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f})
                triangle(v, {0.5f * x, h * y, h * z}, {h * x, 0.5f * y, h * z}, {h * x, h * y, 0.5f * z},
                         glm::normalize(glm::vec3(x, y, z)));
    return v;
}

// Full height at the back (z = -0.5), the top sloping down to the front edge of the bottom.
std::vector<MeshVertex> wedge() {
    std::vector<MeshVertex> v;
    const glm::vec3 bl{-0.5f, -0.5f, -0.5f}, br{0.5f, -0.5f, -0.5f}, tl{-0.5f, 0.5f, -0.5f},
        tr{0.5f, 0.5f, -0.5f}, fl{-0.5f, -0.5f, 0.5f}, fr{0.5f, -0.5f, 0.5f};
    quad(v, bl, br, fr, fl, {0, -1, 0});
    quad(v, bl, tl, tr, br, {0, 0, -1});
    // The top falls 1 over a depth of 1, so its normal lies midway between up and front.
    quad(v, tl, fl, fr, tr, glm::normalize(glm::vec3(0.0f, 1.0f, 1.0f)));
    triangle(v, bl, fl, tl, {-1, 0, 0});
    triangle(v, br, tr, fr, {1, 0, 0});
    return v;
}

// The upper half of a tube along X: outer radius 0.5, inner 0.38, both ends standing at y = 0.
std::vector<MeshVertex> arch() {
    std::vector<MeshVertex> v;
    constexpr int kSteps = kSegments / 2;
    constexpr float kInner = 0.38f;
    // Angle 0 points to +z, a quarter turn to the top and a half turn to -z, so the tube stays at
    // y = 0 or above.
    auto at = [](float angle, float radius, float x) {
        return glm::vec3(x, std::sin(angle) * radius, std::cos(angle) * radius);
    };
    for (int i = 0; i < kSteps; ++i) {
        const float a0 = std::numbers::pi_v<float> * static_cast<float>(i) / kSteps;
        const float a1 = std::numbers::pi_v<float> * static_cast<float>(i + 1) / kSteps;
        const glm::vec3 n0 = at(a0, 1.0f, 0.0f), n1 = at(a1, 1.0f, 0.0f);
        for (float r : {0.5f, kInner}) {
            const float s = r == kInner ? -1.0f : 1.0f;  // the inside faces the wheel
            const MeshVertex a{at(a0, r, -0.5f), s * n0}, b{at(a1, r, -0.5f), s * n1};
            const MeshVertex c{at(a1, r, 0.5f), s * n1}, d{at(a0, r, 0.5f), s * n0};
            for (const MeshVertex& m : {a, b, c, a, c, d}) v.push_back(m);
        }
        // Closes the gap between the inner and outer radius at both ends of the tube; x * 2 turns
        // -0.5 and 0.5 into a unit normal.
        for (float x : {-0.5f, 0.5f})
            quad(v, at(a0, kInner, x), at(a1, kInner, x), at(a1, 0.5f, x), at(a0, 0.5f, x), {x * 2.0f, 0, 0});
    }
    for (float a : {0.0f, std::numbers::pi_v<float>})
        quad(v, at(a, kInner, -0.5f), at(a, 0.5f, -0.5f), at(a, 0.5f, 0.5f), at(a, kInner, 0.5f), {0, -1, 0});
    return v;
}

// Ten units across where the other shapes are one. Code that bounds primitives has to treat it
// apart, with a half size of 5.
std::vector<MeshVertex> plane() {
    std::vector<MeshVertex> v;
    quad(v, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
    return v;
}

}  // namespace

// A value outside the listed cases reaches the last return and gets a box, so a caller never
// receives an empty list.
std::vector<MeshVertex> buildPrimitive(Primitive p) {
    switch (p) {
        case Primitive::Box:
            return box();
        case Primitive::Cylinder:
            return cylinder();
        case Primitive::Sphere:
            return roundedSolid(0.0f);
        case Primitive::Plane:
            return plane();
        case Primitive::Capsule:
            return roundedSolid(1.0f);
        case Primitive::Cone:
            return cone();
        case Primitive::Bevel:
            return bevel();
        case Primitive::Wedge:
            return wedge();
        case Primitive::Arch:
            return arch();
    }
    return box();
}

// The counts are forced into range before use: at least 3 segments, and rings rounded down to an
// even number of at least 2, so 7 becomes 6 and 1 becomes 2. Shapes in the default case, the arch
// among them, ignore both counts.
std::vector<MeshVertex> buildPrimitive(Primitive p, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings / 2 * 2, 2);  // even, so a capsule's halves meet at a ring
    switch (p) {
        case Primitive::Cylinder:
            return cylinder(segments);
        case Primitive::Sphere:
            return roundedSolid(0.0f, segments, rings);
        case Primitive::Capsule:
            return roundedSolid(1.0f, segments, rings);
        case Primitive::Cone:
            return cone(segments);
        default:
            return buildPrimitive(p);
    }
}

}  // namespace br
