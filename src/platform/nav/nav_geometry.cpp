/*
 * Turns boxes, prisms and terrain into one flat triangle list for the navigation mesh build. Boxes
 * and prisms pass through addTriangle, which stores three fresh vertices a time and fixes the
 * winding, while terrain writes a shared vertex grid and its own indices directly. Both ways
 * append three indices and one walkable entry per triangle, so the two lists must grow together.
 * Shapes can be added in any order, because new indices start from the vertex count at that
 * moment. The bounds and the validity check then read the finished lists.
 */
#include "platform/nav/nav_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/world/heightfield.h"

namespace br {

// A triangle standing exactly upright has a normal with y of 0 and keeps the caller's order.
void NavGeometry::addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, bool canWalk) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    // Recast takes counter-clockwise triangles seen from above as facing up; the order is made so for
    // every triangle whose normal points up at all, whatever order the caller gave.
    const glm::vec3 n = glm::cross(b - a, c - a);
    if (n.y >= 0.0f) {
        indices.insert(indices.end(), {base, base + 1, base + 2});
    } else {
        // Swapping the last two corners reverses the winding without moving a vertex.
        indices.insert(indices.end(), {base, base + 2, base + 1});
    }
    walkable.push_back(canWalk);
}

void NavGeometry::addBox(const glm::mat4& boxToWorld, const glm::vec3& size) {
    const glm::vec3 h = 0.5f * size;
    glm::vec3 p[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs of x, y and z: corner 5 is binary 101, so it lies at +x,
        // -y, +z.
        const glm::vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        p[i] = glm::vec3(boxToWorld * glm::vec4(local, 1.0f));
    }
    // Six faces of two triangles; the winding of each is settled by addTriangle.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
        // Each face lists its corners in order round the edge, so two triangles fanned from the
        // first corner cover it: 0, 1, 3, 2 gives (0, 1, 3) and (0, 3, 2).
        addTriangle(p[f[0]], p[f[1]], p[f[2]]);
        addTriangle(p[f[0]], p[f[2]], p[f[3]]);
    }
}

void NavGeometry::addPrism(const glm::vec3& center, float radius, float bottom, float top, int sides) {
    // Fewer than three sides would enclose no area.
    sides = std::max(sides, 3);
    std::vector<glm::vec2> ring(static_cast<size_t>(sides));
    for (int i = 0; i < sides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        ring[static_cast<size_t>(i)] = {center.x + radius * std::cos(a), center.z + radius * std::sin(a)};
    }
    const glm::vec3 cTop{center.x, top, center.z}, cBottom{center.x, bottom, center.z};
    for (int i = 0; i < sides; ++i) {
        // The modulo joins the last corner to the first. Each side adds a top, a bottom and two
        // wall triangles, so 8 sides make 32.
        const glm::vec2 a = ring[static_cast<size_t>(i)], b = ring[static_cast<size_t>((i + 1) % sides)];
        const glm::vec3 at{a.x, top, a.y}, bt{b.x, top, b.y}, ab{a.x, bottom, a.y}, bb{b.x, bottom, b.y};
        addTriangle(cTop, at, bt);
        addTriangle(cBottom, ab, bb);
        addTriangle(at, ab, bb);
        addTriangle(at, bb, bt);
    }
}

void NavGeometry::addHeightfield(const Heightfield& field, int step, float freeMaxSlope) {
    step = std::max(step, 1);
    const int n = field.resolution();
    // Sample indices along an edge, always ending on the last sample.
    std::vector<int> at;
    // With 10 samples and a step of 4 this gives 0, 4, 8 and then 9, so the last cell is narrower.
    // The loop stops short of the last sample, which therefore is not listed twice.
    for (int i = 0; i < n - 1; i += step) at.push_back(i);
    at.push_back(n - 1);
    const int m = static_cast<int>(at.size());
    const int base = static_cast<int>(vertices.size());
    for (int j : at)
        for (int i : at) vertices.push_back(field.point(i, j));
    // Looks at every sample in the cell, edges included, so water lying between the kept corners
    // at a coarse step still counts.
    auto wet = [&](int i0, int i1, int j0, int j1) {
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                if (field.useSample(i, j) == GroundUse::Water) return true;
        return false;
    };
    auto free = [&](int i0, int i1, int j0, int j1) {
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                if (field.useSample(i, j) != GroundUse::Free) return false;
        return true;
    };
    // The upward part of a unit normal is the cosine of the slope, so a limit of 60 degrees asks
    // for at least 0.5.
    const float minUp = std::cos(glm::radians(std::clamp(freeMaxSlope, 0.0f, 90.0f)));
    auto gentle = [&](int a, int b, int c) {
        const glm::vec3 n = glm::cross(vertices[static_cast<size_t>(b)] - vertices[static_cast<size_t>(a)],
                                       vertices[static_cast<size_t>(c)] - vertices[static_cast<size_t>(a)]);
        const float len = glm::length(n);
        // A triangle without area has no slope to measure and counts as too steep.
        return len > 0.0f && std::abs(n.y) / len >= minUp;
    };
    for (int b = 0; b + 1 < m; ++b) {
        for (int a = 0; a + 1 < m; ++a) {
            // Vertices lie row by row, m to a row: with m = 4 and base 0, the cell a = 1, b = 2
            // has corners 9, 10, 13 and 14.
            const int v00 = base + b * m + a, v10 = v00 + 1, v01 = v00 + m, v11 = v01 + 1;
            const int i0 = at[static_cast<size_t>(a)], i1 = at[static_cast<size_t>(a + 1)];
            const int j0 = at[static_cast<size_t>(b)], j1 = at[static_cast<size_t>(b + 1)];
            const bool dry = !wet(i0, i1, j0, j1);
            // Roads, tracks and pads keep the agent's own slope; loose ground may be held to less.
            const bool loose = freeMaxSlope < 90.0f && free(i0, i1, j0, j1);
            // Split along the (x0, z1)-(x1, z0) diagonal as the collision shape does; z grows with j,
            // so these windings face up.
            indices.insert(indices.end(), {v00, v01, v10});
            indices.insert(indices.end(), {v10, v01, v11});
            // The halves of a cell are judged apart for slope, but water bars both.
            walkable.push_back(dry && (!loose || gentle(v00, v01, v10)));
            walkable.push_back(dry && (!loose || gentle(v10, v01, v11)));
        }
    }
}

glm::vec3 NavGeometry::boundsMin() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 lo = vertices.front();
    for (const glm::vec3& v : vertices) lo = glm::min(lo, v);
    return lo;
}

glm::vec3 NavGeometry::boundsMax() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 hi = vertices.front();
    for (const glm::vec3& v : vertices) hi = glm::max(hi, v);
    return hi;
}

bool NavGeometry::valid() const {
    // Must hold before anyone reads three indices for each walkable entry, as the mesh build does.
    if (indices.size() != 3 * walkable.size()) return false;
    for (const glm::vec3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    const int count = static_cast<int>(vertices.size());
    return std::all_of(indices.begin(), indices.end(), [count](int i) { return i >= 0 && i < count; });
}

}  // namespace br
