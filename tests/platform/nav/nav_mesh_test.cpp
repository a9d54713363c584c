// Navigation meshes from geometry: paths keep clear of obstacles, stop short of water and cliffs, the
// same input builds the same mesh, and bad input is refused with a reason.
#include "platform/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/world/heightfield.h"

namespace br {
namespace {

// A flat plate from (x0, z0) to (x1, z1) at height y.
void plate(NavGeometry& g, float x0, float z0, float x1, float z1, float y = 0.0f, bool walk = true) {
    g.addTriangle({x0, y, z0}, {x0, y, z1}, {x1, y, z0}, walk);
    g.addTriangle({x1, y, z0}, {x0, y, z1}, {x1, y, z1}, walk);
}

// 80 m of ground with a wall across the middle from x = -20 to 20, 4 m thick and 3 m high.
NavGeometry walledField(float wallX = 0.0f) {
    NavGeometry g;
    plate(g, -40.0f, -40.0f, 40.0f, 40.0f);
    g.addBox(glm::translate(glm::mat4(1.0f), {wallX, 1.5f, 0.0f}), {40.0f, 3.0f, 4.0f});
    return g;
}

std::unique_ptr<NavMesh> built(const NavGeometry& g, NavSettings s = {}) {
    std::string error;
    auto mesh = NavMesh::build(g, s, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

float lengthOf(const std::vector<glm::vec3>& corners) {
    float l = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) l += glm::distance(corners[i - 1], corners[i]);
    return l;
}

TEST(NavMesh, APathGoesAroundAnObstacleAndKeepsItsRadiusFromIt) {
    auto mesh = built(walledField());
    ASSERT_TRUE(mesh);
    NavMeshPath path;
    ASSERT_TRUE(mesh->calculatePath({0.0f, 0.0f, -15.0f}, {0.0f, 0.0f, 15.0f}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "a straight line would run through the wall";
    EXPECT_NEAR(path.corners.front().z, -15.0f, 0.5f);
    EXPECT_NEAR(path.corners.back().z, 15.0f, 0.5f);
    EXPECT_GT(lengthOf(path.corners), 2.0f * std::hypot(20.0f, 15.0f) - 1.0f);
    // Every point of every leg stays off the wall by half the agent's radius at least (the outline is
    // simplified by up to 1.3 cells).
    const float keep = 0.5f * NavSettings{}.agentRadius;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        for (int k = 0; k <= 50; ++k) {
            const glm::vec3 p = glm::mix(path.corners[i - 1], path.corners[i], static_cast<float>(k) / 50.0f);
            const glm::vec2 out = glm::max(glm::abs(glm::vec2(p.x, p.z)) - glm::vec2(20.0f, 2.0f), 0.0f);
            ASSERT_GE(glm::length(out), keep)
                << "leg " << i << " passes the wall at (" << p.x << ", " << p.z << ")";
        }
    }
    // The ground's height: corners lie on it.
    for (const glm::vec3& c : path.corners) EXPECT_NEAR(c.y, 0.0f, 0.4f);
}

TEST(NavMesh, NoWayOverWaterOrUpACliffStopsShortAndSaysSo) {
    struct Case {
        const char* name;
        NavGeometry geometry;
        glm::vec3 from, to;
        NavPathStatus status;
    };
    std::vector<Case> cases;
    {
        // A river 12 m wide between two banks.
        NavGeometry g;
        plate(g, -30.0f, -30.0f, 30.0f, -6.0f);
        plate(g, -30.0f, -6.0f, 30.0f, 6.0f, -0.3f, false);
        plate(g, -30.0f, 6.0f, 30.0f, 30.0f);
        cases.push_back({"river", std::move(g), {0, 0, -20}, {0, 0, 20}, NavPathStatus::Partial});
    }
    {
        // A cliff 8 m high: the upper shelf and its face.
        NavGeometry g;
        plate(g, -30.0f, -30.0f, 30.0f, 0.0f);
        g.addBox(glm::translate(glm::mat4(1.0f), {0.0f, 4.0f, 15.0f}), {60.0f, 8.0f, 30.0f});
        cases.push_back({"cliff", std::move(g), {0, 0, -20}, {0, 8, 20}, NavPathStatus::Partial});
    }
    {
        // A heightfield with a river painted across it.
        Heightfield field(33, 64.0f);
        for (int j = 0; j < 33; ++j)
            for (int i = 0; i < 33; ++i)
                if (j >= 14 && j <= 18) field.setUse(i, j, GroundUse::Water);
        NavGeometry g;
        g.addHeightfield(field);
        cases.push_back({"painted water", std::move(g), {0, 0, -24}, {0, 0, 24}, NavPathStatus::Partial});
    }
    {
        NavGeometry g;
        plate(g, -30.0f, -30.0f, 30.0f, 30.0f);
        cases.push_back(
            {"goal far off the ground", std::move(g), {0, 0, 0}, {200, 0, 0}, NavPathStatus::Invalid});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = built(c.geometry);
        ASSERT_TRUE(mesh);
        NavMeshPath path;
        path.corners = {glm::vec3(1.0f)};  // left over from an earlier query
        const bool found = mesh->calculatePath(c.from, c.to, path);
        EXPECT_EQ(path.status, c.status);
        EXPECT_EQ(found, c.status != NavPathStatus::Invalid);
        if (c.status == NavPathStatus::Invalid) {
            EXPECT_TRUE(path.corners.empty());
            continue;
        }
        ASSERT_FALSE(path.corners.empty());
        // It ends on the near side, at least the obstacle's width from the goal.
        EXPECT_LT(path.corners.back().z, 0.5f) << "got to z = " << path.corners.back().z;
        EXPECT_GT(glm::distance(path.corners.back(), c.to), 5.0f);
    }
}

TEST(NavMesh, FreeGroundTooSteepForItsLimitIsNoWayButARoadOverItIs) {
    // A ridge across the field, 15 degrees up and down; a road painted over it from end to end or not.
    auto ridge = [](bool road) {
        Heightfield field(65, 128.0f);
        for (int j = 0; j < 65; ++j)
            for (int i = 0; i < 65; ++i) {
                const float z = field.point(i, j).z;
                field.setSample(i, j, std::max(0.0f, 6.0f - std::abs(z)) * std::tan(glm::radians(15.0f)));
                if (road && std::abs(field.point(i, j).x) < 4.0f) field.setUse(i, j, GroundUse::Road);
            }
        return field;
    };
    const struct {
        const char* name;
        bool road;
        float limit;
        NavPathStatus status;
    } cases[] = {
        {"no limit", false, 90.0f, NavPathStatus::Complete},
        {"a limit above the slope", false, 20.0f, NavPathStatus::Complete},
        {"a limit below the slope", false, 10.0f, NavPathStatus::Partial},
        {"a limit below the slope, on the road", true, 10.0f, NavPathStatus::Complete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavGeometry g;
        g.addHeightfield(ridge(c.road), 1, c.limit);
        auto mesh = built(g);
        ASSERT_TRUE(mesh);
        NavMeshPath path;
        // From one side of the ridge to the other, beside the road.
        ASSERT_TRUE(mesh->calculatePath({20.0f, 0.0f, -30.0f}, {20.0f, 0.0f, 30.0f}, path));
        EXPECT_EQ(path.status, c.status);
        if (!c.road) continue;
        for (const glm::vec3& p : path.corners) {
            if (std::abs(p.z) < 5.0f) {
                EXPECT_LT(std::abs(p.x), 4.0f) << "crossed the ridge off the road";
            }
        }
    }
}

TEST(NavMesh, TheSameInputBuildsTheSameMeshAndADifferentOneAnother) {
    auto a = built(walledField());
    auto b = built(walledField());
    auto moved = built(walledField(6.0f));
    ASSERT_TRUE(a && b && moved);
    EXPECT_EQ(a->fingerprint(), b->fingerprint());
    EXPECT_EQ(a->polygonCount(), b->polygonCount());
    EXPECT_EQ(a->tileCount(), b->tileCount());
    EXPECT_NE(a->fingerprint(), moved->fingerprint());
    NavMeshPath pa, pb;
    ASSERT_TRUE(a->calculatePath({5, 0, -15}, {-5, 0, 15}, pa));
    ASSERT_TRUE(b->calculatePath({5, 0, -15}, {-5, 0, 15}, pb));
    ASSERT_EQ(pa.corners.size(), pb.corners.size());
    for (size_t i = 0; i < pa.corners.size(); ++i) EXPECT_EQ(pa.corners[i], pb.corners[i]);
    // Many small tiles give the same way round as one large one.
    NavSettings small;
    small.tileCells = 24;
    auto tiled = built(walledField(), small);
    ASSERT_TRUE(tiled);
    EXPECT_GT(tiled->tileCount(), 4 * a->tileCount());
    NavMeshPath pt;
    ASSERT_TRUE(tiled->calculatePath({5, 0, -15}, {-5, 0, 15}, pt));
    EXPECT_EQ(pt.status, NavPathStatus::Complete);
    EXPECT_NEAR(lengthOf(pt.corners), lengthOf(pa.corners), 2.0f);
}

// Tiles are built on several threads at once; the mesh is the one a single thread builds.
TEST(NavMeshThreads, ManyThreadsBuildTheMeshOneThreadBuilds) {
    NavSettings one, many;
    one.tileCells = many.tileCells = 24;
    one.threads = 1;
    many.threads = 6;
    auto a = built(walledField(), one);
    auto b = built(walledField(), many);
    ASSERT_TRUE(a && b);
    EXPECT_GT(a->tileCount(), 12);
    EXPECT_EQ(a->fingerprint(), b->fingerprint());
    EXPECT_EQ(a->polygonCount(), b->polygonCount());
}

TEST(NavMesh, BadInputIsRefusedWithAReason) {
    NavGeometry good = walledField();
    NavGeometry nan = good;
    nan.vertices[1].y = std::nanf("");
    NavGeometry outOfRange = good;
    outOfRange.indices[4] = 100000;
    NavGeometry steep;
    steep.addTriangle({0, 0, 0}, {0, 30, 10}, {10, 0, 0});
    NavSettings zeroCell;
    zeroCell.cellSize = 0.0f;
    NavSettings vertical;
    vertical.agentMaxSlope = 95.0f;
    NavSettings tinyTiles;
    tinyTiles.cellSize = 0.02f;
    tinyTiles.tileCells = 16;
    NavSettings emptyArea;
    emptyArea.areaMin = {100.0f, 100.0f};
    emptyArea.areaMax = {200.0f, 200.0f};
    struct Case {
        const char* name;
        const NavGeometry* geometry;
        NavSettings settings;
        const char* reason;
    } cases[] = {
        {"no triangles", nullptr, {}, "no ground"},
        {"not finite", &nan, {}, "not finite"},
        {"index out of range", &outOfRange, {}, "out of range"},
        {"cell of zero", &good, zeroCell, "positive"},
        {"slope past vertical", &good, vertical, "slope"},
        {"too many tiles", &good, tinyTiles, "tiles"},
        {"area beside the ground", &good, emptyArea, "area"},
        {"all too steep", &steep, {}, "no walkable ground"},
    };
    const NavGeometry none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(NavMesh::build(c.geometry ? *c.geometry : none, c.settings, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    NavMeshPath path;
    auto mesh = built(good);
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->calculatePath({std::nanf(""), 0, 0}, {0, 0, 15}, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
}

}  // namespace
}  // namespace br
