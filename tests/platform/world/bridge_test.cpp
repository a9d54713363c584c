// Bridges: where a road crosses water the world puts a deck along the road from bank to bank, level with
// the road at both ends and clear of the water; tracks ford instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/world/spline.h"
#include "platform/world/terrain_builder.h"
#include "platform/world/world_desc.h"
#include "platform/world/world_fixture.h"

namespace br {
namespace {

// Flat ground 200 m across, a river 12 m wide along x, a road crossing it at a slant and a track crossing
// it straight.
WorldDesc crossingDesc() {
    WorldDesc w = test::flatWorldDesc("crossing", 200.0f, 101);
    RoadDesc road;
    road.name = "road";
    road.points = {{-60.0f, -80.0f}, {20.0f, 80.0f}};
    road.width = 8.0f;
    w.roads.push_back(road);
    RoadDesc track;
    track.name = "track";
    track.points = {{60.0f, -80.0f}, {60.0f, 80.0f}};
    track.width = 5.0f;
    track.surface = SurfaceKind::Dirt;
    track.track = true;
    w.roads.push_back(track);
    WaterDesc river;
    river.name = "river";
    river.shape = WaterShape::River;
    river.points = {{-100.0f, 0.0f}, {100.0f, 0.0f}};
    river.width = 12.0f;
    river.depth = 2.5f;
    w.water.push_back(river);
    return w;
}

struct CrossingCase {
    const char* name;
    /// The river's surface; none: just under the ground, so the road climbs to clear it.
    std::optional<float> level;
};

class Bridge : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(Bridge, SpansTheRoadsCrossingAlongTheRoadLevelWithItsEnds) {
    WorldDesc desc = crossingDesc();
    desc.water[0].level = GetParam().level;
    const TerrainBuild t = buildTerrain(desc);
    ASSERT_EQ(t.bridges.size(), 1u) << "one for the road; the track fords";
    const BridgeSpan& b = t.bridges.front();
    EXPECT_EQ(b.road, 0u);
    EXPECT_EQ(b.width, desc.roads[0].width);
    const float level = t.waterLevels.at(0);
    float lowest = 1e9f;
    for (const glm::vec3& p : b.line) {
        // Along the road's centre line.
        EXPECT_LT(distanceToPolyline(t.roadLines[0], {p.x, p.z}), 0.05f);
        lowest = std::min(lowest, p.y);
    }
    EXPECT_GT(lowest, level + 0.9f) << "the deck clears the water";
    for (const glm::vec3& end : {b.line.front(), b.line.back()}) {
        // Both ends on the dry road, past the shore by more than half the road's width...
        EXPECT_GT(std::abs(end.z), 0.5f * desc.water[0].width + 0.5f * b.width) << end.z;
        EXPECT_EQ(t.field->useAt(end.x, end.z), GroundUse::Road);
        // ...and level with it, there and a metre further on.
        EXPECT_NEAR(t.field->heightAt(end.x, end.z), end.y, 0.02f);
        const glm::vec3 out = end + glm::normalize(glm::vec3(end.x - b.line[b.line.size() / 2].x, 0.0f,
                                                             end.z - b.line[b.line.size() / 2].z));
        EXPECT_NEAR(t.field->heightAt(out.x, out.z), end.y, 0.15f);
    }
    // Under the middle of the deck the river is carved as deep as anywhere.
    const float deep = level - 0.5f * desc.water[0].depth;
    const glm::vec3 mid = b.line[b.line.size() / 2];
    EXPECT_LT(t.field->heightAt(mid.x, mid.z), deep);
    // The track goes down through the water.
    EXPECT_LT(t.field->heightAt(60.0f, 0.0f), deep);
}

INSTANTIATE_TEST_SUITE_P(Crossings, Bridge,
                         ::testing::Values(CrossingCase{"JustUnderTheGround", std::nullopt},
                                           CrossingCase{"DownInAGorge", -5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bridges, ARoadThatMissesTheWaterGetsNone) {
    WorldDesc desc = crossingDesc();
    desc.water[0].points = {{-100.0f, 60.0f}, {-70.0f, 90.0f}};
    EXPECT_TRUE(buildTerrain(desc).bridges.empty());
}

}  // namespace
}  // namespace br
