// The shipped worlds' bridges: every road that crosses water does so on a bridge level with the road, and
// a truck driving the countryside's main road goes over the creek dry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/ai_driver.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/world/spline.h"
#include "platform/world/terrain_builder.h"
#include "platform/world/world.h"
#include "scenes/content.h"
#include "scenes/world_content.h"
#include "support/world.h"

namespace br {
namespace {

// Measures in plan only: the height of the deck is dropped and the y of each 2D point holds the
// world's z. A point far below the deck can therefore still be at distance 0.
float distanceToDeck(const BridgeSpan& b, glm::vec2 p) {
    std::vector<glm::vec2> line;
    for (const glm::vec3& q : b.line) line.push_back({q.x, q.z});
    return distanceToPolyline(line, p);
}

TEST(ShippedWorlds, EveryRoadOverWaterCrossesOnABridgeLevelWithIt) {
    Runtime rt;
    loadWorldContent(contentDir());
    for (const std::string& n : worldNames()) {
        const WorldDesc& w = *worldNamed(n);
        const TerrainBuild t = buildTerrain(w);
        // The index r links three things: the road's description, its built line in roadLines and
        // the `road` member of each bridge.
        for (size_t r = 0; r < w.roads.size(); ++r) {
            if (w.roads[r].track) continue;  // tracks ford
            for (glm::vec2 p : t.roadLines[r]) {
                if (t.field->useAt(p.x, p.y) != GroundUse::Water) continue;
                // Stays infinite when the road has no bridge at all, so the check below fails for
                // that point as well. Bridges of other roads are not counted, however near they
                // are.
                float nearest = std::numeric_limits<float>::infinity();
                for (const BridgeSpan& b : t.bridges)
                    if (b.road == r) nearest = std::min(nearest, distanceToDeck(b, p));
                EXPECT_LT(nearest, 0.5f) << n << ": " << w.roads[r].name << " at (" << p.x << ", " << p.y
                                         << ") is in the water without a bridge";
            }
        }
        // The ground at both ends of the deck must meet the deck's own height within 3 cm, or
        // there would be a step where road and bridge join.
        for (const BridgeSpan& b : t.bridges)
            for (const glm::vec3& end : {b.line.front(), b.line.back()})
                EXPECT_NEAR(t.field->heightAt(end.x, end.z), end.y, 0.03f)
                    << n << ": the " << w.roads[b.road].name << " bridge ends off the road's level";
        // The loops above pass without checking anything when there are no bridges, so this world
        // has to have at least one.
        if (n == "countryside") {
            EXPECT_FALSE(t.bridges.empty()) << "free drive has a bridge to cross";
        }
    }
}

class CountrysideBridge : public test::World {};

TEST_F(CountrysideBridge, ATruckDrivingTheMainRoadCrossesTheCreekDry) {
    loadWorldContent(contentDir());
    GameObject* root = buildWorld(worldNamed("countryside"));
    ASSERT_NE(root, nullptr);
    // The name is qualified because inside this fixture a plain World means its base class,
    // test::World.
    const br::World& world = *root->getComponent<br::World>();
    const BridgeSpan* bridge = nullptr;
    for (const BridgeSpan& b : world.bridges())
        if (world.desc().roads[b.road].name == "main road") bridge = &b;
    ASSERT_NE(bridge, nullptr) << "the main road crosses the creek on a bridge";
    EXPECT_NE(find("main road bridge"), nullptr);

    // From 30 m before the bridge along the road to 30 m past it.
    const std::vector<glm::vec2>& road = world.roadLines()[bridge->road];
    // Gives the index of the road segment nearest to a point, which distanceToPolyline writes
    // through its last argument. The clamp keeps a negative index from becoming a huge number when
    // it is cast to size_t.
    auto indexNear = [&](const glm::vec3& p) {
        int segment = 0;
        distanceToPolyline(road, {p.x, p.z}, &segment);
        return static_cast<size_t>(std::max(0, segment));
    };
    const size_t first = indexNear(bridge->line.front()), last = indexNear(bridge->line.back());
    const size_t from = std::min(first, last) - 30, to = std::max(first, last) + 30;
    ASSERT_LT(to, road.size());
    // The deck's line may run against the road's points, and the route must cross from the deck's
    // front to its back. With the ends at indices 120 and 140 the range is 90 to 170. If the front
    // is at 140, k = 90 takes point 170 and k = 170 takes point 90.
    const bool forward = first < last;
    std::vector<glm::vec3> route;
    for (size_t k = from; k <= to; ++k) {
        const glm::vec2 p = road[forward ? k : to - (k - from)];
        route.push_back({p.x, world.heightAt(p.x, p.y), p.y});
    }
    // The heading is taken over the first three steps of the route. atan2(x, z) gives 0 degrees
    // along +z and 90 along +x, so the truck starts out facing down the road.
    const glm::vec3 ahead = route[3] - route[0];
    SimpleVehicleDesc model;
    GameObject* truck =
        buildSimpleVehicle(model, {route[0].x, restingHeight(model, route[0].y) + 0.1f, route[0].z},
                           glm::degrees(std::atan2(ahead.x, ahead.z)));
    auto* ai = truck->addComponent<AiDriver>();
    ai->maxSpeedKmh = 40.0f;
    ai->setRoute(route, false);
    auto* body = truck->getComponent<Rigidbody>();
    int wet = 0;
    // Only the truck's own body is counted, so anything else that enters the water leaves `wet` at
    // 0.
    for (WaterVolume* v : world.water())
        v->entered.add(truck, [&wet, body](Rigidbody* b) { wet += b == body ? 1 : 0; });

    float lowestOnDeck = std::numeric_limits<float>::infinity();
    // Gives up after 20 * 60 = 1200 frames, and the arrival check then reports where the truck
    // stood.
    for (int frame = 0; frame < 20 * 60 && !ai->arrived(); ++frame) {
        frames(1);
        const glm::vec3 p = truck->transform().position();
        // Heights are sampled only within 1 m of the deck's line, so lower ground on the
        // approaches does not count.
        if (distanceToDeck(*bridge, {p.x, p.z}) < 1.0f) lowestOnDeck = std::min(lowestOnDeck, p.y);
    }
    EXPECT_TRUE(ai->arrived()) << "stopped at " << truck->transform().position().x << ", "
                               << truck->transform().position().z;
    EXPECT_EQ(wet, 0) << "went into the water";
    EXPECT_EQ(ai->recoveries(), 0);
    // It drove over the deck, not under it.
    float deckLowest = std::numeric_limits<float>::infinity();
    for (const glm::vec3& q : bridge->line) deckLowest = std::min(deckLowest, q.y);
    EXPECT_GT(lowestOnDeck, deckLowest - 0.5f);
}

}  // namespace
}  // namespace br
