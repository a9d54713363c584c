// The way along a world's roads: it keeps to the road lines, turns at junctions, and falls back to the
// straight line when no road links the two ends.
#include <gtest/gtest.h>

#include "missions/road_route.h"

namespace br {
namespace {

std::vector<glm::vec2> line(glm::vec2 a, glm::vec2 b) {
    std::vector<glm::vec2> out;
    const int n = static_cast<int>(glm::distance(a, b));
    for (int i = 0; i <= n; ++i) out.push_back(glm::mix(a, b, static_cast<float>(i) / static_cast<float>(n)));
    return out;
}

float offRoads(const std::vector<std::vector<glm::vec2>>& roads, glm::vec2 p) {
    float best = 1e30f;
    for (const auto& r : roads)
        for (glm::vec2 q : r) best = std::min(best, glm::distance(p, q));
    return best;
}

TEST(RoadRoute, FollowsTheRoadsRoundTheCornerInsteadOfCuttingAcross) {
    // An L of two roads meeting at (100, 0), and a long way round that never links to them.
    const std::vector<std::vector<glm::vec2>> roads = {line({0, 0}, {100, 0}), line({100, 0}, {100, 100}),
                                                       line({300, 0}, {300, 100})};
    const std::vector<glm::vec2> way = roadRoute(roads, {0, 2}, {98, 100}, 6.0f);
    ASSERT_GE(way.size(), 3u);
    EXPECT_EQ(way.front(), glm::vec2(0, 2));
    EXPECT_EQ(way.back(), glm::vec2(98, 100));
    for (size_t i = 1; i + 1 < way.size(); ++i) EXPECT_LT(offRoads(roads, way[i]), 0.01f) << i;
    // Round the corner: about 200 m, not the 140 m of the diagonal; points 6 to 7 m apart (at most twice that
    // at the ends, which stand off the road).
    EXPECT_NEAR(lineLength(way), 200.0f, 6.0f);
    for (size_t i = 1; i < way.size(); ++i)
        EXPECT_LT(glm::distance(way[i - 1], way[i]), i == 1 || i + 1 == way.size() ? 12.0f : 7.5f) << i;
}

TEST(RoadRoute, JoinsRoadsThatCrossAndLeadsBackwardsAlongARoadWhenThatIsTheWay) {
    // A cross: the way from the west end to the north end turns at the middle; the way from the end of a
    // road to its start runs back along it.
    const std::vector<std::vector<glm::vec2>> roads = {line({-50, 0}, {50, 0}), line({0, -50}, {0, 50})};
    const std::vector<glm::vec2> turn = roadRoute(roads, {-50, 0}, {0, 50});
    EXPECT_NEAR(lineLength(turn), 100.0f, 4.0f);
    const std::vector<glm::vec2> back = roadRoute(roads, {50, 0}, {-50, 0});
    EXPECT_NEAR(lineLength(back), 100.0f, 1.0f);
    for (glm::vec2 p : back) EXPECT_NEAR(p.y, 0.0f, 0.01f);
}

TEST(RoadRoute, WithoutALinkingRoadItIsTheStraightLine) {
    const std::vector<std::vector<glm::vec2>> apart = {line({0, 0}, {50, 0}), line({0, 100}, {50, 100})};
    struct Case {
        const char* name;
        std::vector<std::vector<glm::vec2>> roads;
    } cases[] = {{"no roads", {}}, {"roads that do not meet", apart}, {"an empty road", {{}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec2> way = roadRoute(c.roads, {0, 0}, {50, 100});
        EXPECT_EQ(way, (std::vector<glm::vec2>{{0, 0}, {50, 100}}));
    }
}

}  // namespace
}  // namespace br
