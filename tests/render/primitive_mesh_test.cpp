// The shapes vehicles are modelled with are closed solids inside the unit box whose normals face out: a
// face missing, a seam left open or a face turned inward (lit from behind) shows in the volume they enclose
// or in an edge that only one triangle has.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "render/primitive_mesh.h"

namespace br {
namespace {

struct ShapeCase {
    const char* name;
    Primitive primitive;
    double volume;
    double tolerance;
};

using Point = std::tuple<float, float, float>;

Point key(glm::vec3 p) { return {p.x, p.y, p.z}; }

class Primitives : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Primitives, AreClosedSolidsInTheUnitBoxFacingOut) {
    const std::vector<MeshVertex> v = buildPrimitive(GetParam().primitive);
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 3, 0u);
    double volume = 0.0;
    // Each edge, either way round, counted once per triangle that has it.
    std::map<std::pair<Point, Point>, int> edges;
    for (size_t i = 0; i < v.size(); i += 3) {
        const glm::vec3 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        for (const MeshVertex& m : {v[i], v[i + 1], v[i + 2]}) {
            for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(m.position[k]), 0.5f + 1e-5f) << i;
            EXPECT_NEAR(glm::length(m.normal), 1.0f, 1e-4f) << i;
        }
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float area2 = glm::length(cross);
        if (area2 < 1e-9f) continue;
        // The flat normal of the triangle agrees with the normals it is lit by.
        const glm::vec3 n = v[i].normal + v[i + 1].normal + v[i + 2].normal;
        const glm::vec3 faceN = glm::dot(cross, n) < 0.0f ? -cross / area2 : cross / area2;
        EXPECT_GT(glm::dot(faceN, glm::normalize(n)), 0.5f) << "triangle " << i / 3;
        // Divergence theorem: the sum over the surface of (centroid . normal) * area / 3.
        volume += glm::dot((a + b + c) / 3.0f, faceN) * 0.5 * area2 / 3.0;
        for (auto [p, q] : {std::pair{a, b}, {b, c}, {c, a}}) {
            Point kp = key(p), kq = key(q);
            if (kq < kp) std::swap(kp, kq);
            ++edges[{kp, kq}];
        }
    }
    EXPECT_NEAR(volume, GetParam().volume, GetParam().tolerance) << "the solid enclosed, normals facing out";
    int open = 0;
    for (const auto& [edge, count] : edges) open += count % 2;
    EXPECT_EQ(open, 0) << "edges with no triangle across them";
}

// The bevelled box: the cube less 12 edge prisms (0.1 x 0.1 / 2 over 0.8) and at each of its 8 corners a
// 0.1 cube less the tetrahedron that stays (1/6000).
constexpr double kBevelled = 1.0 - 12.0 * 0.005 * 0.8 - 8.0 * (0.001 - 1.0 / 6000.0);

INSTANTIATE_TEST_SUITE_P(
    Vehicle, Primitives,
    ::testing::Values(ShapeCase{"Box", Primitive::Box, 1.0, 1e-5},
                      ShapeCase{"Bevel", Primitive::Bevel, kBevelled, 1e-4},
                      ShapeCase{"Wedge", Primitive::Wedge, 0.5, 1e-5},
                      // Half a tube: pi (0.5^2 - 0.38^2) / 2, less a little for its facets.
                      ShapeCase{"Arch", Primitive::Arch, std::numbers::pi*(0.25 - 0.38 * 0.38) / 2.0, 0.003}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace br
