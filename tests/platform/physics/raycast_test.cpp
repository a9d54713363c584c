// Raycasts: the nearest collider within the distance, nothing beyond it.
#include <gtest/gtest.h>

#include "physics_helpers.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

class Raycasts : public test::World {
  protected:
    Raycasts() {
        // The far box is made first, so a hit on the near one is not an accident of order.
        test::staticBox("far", {10, 0, 0}, {1, 1, 1});
        test::staticBox("near", {5, 0, 0}, {1, 1, 1});
        test::staticBox("mist", {2, 0, 0}, {1, 1, 1}, true);
    }
};

// One ray from the origin and its result. The distance is not looked at when no hit is expected.
struct RayCase {
    const char* name;
    glm::vec3 direction;
    float maxDistance;
    TriggerQuery triggers;
    const char* expected;  // "" for no hit
    float distance;
};

class RaycastCases : public Raycasts, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastCases, HitsTheNearestColliderWithinTheDistance) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    // No frame is run in this test, so the query must find colliders that were only just created.
    bool any = raycast({0, 0, 0}, c.direction, c.maxDistance, hit, c.triggers);
    if (std::string(c.expected).empty()) {
        EXPECT_FALSE(any);
        // A miss has to leave the result without a collider, not just return false.
        EXPECT_EQ(hit.collider, nullptr);
        return;
    }
    ASSERT_TRUE(any);
    EXPECT_EQ(hit.collider->gameObject()->name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along +x, so the x of the point equals the distance.
    // The normal points back towards the start.
    EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

// The limits 4.4 and 4.6 lie on either side of the near face at 4.5. The direction of length 7
// must still give 4.5 in metres, where an unscaled one would give about 0.64. A zero direction or
// a zero distance counts as a miss, even with triggers included.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastCases,
    ::testing::Values(RayCase{"PastTriggers", {1, 0, 0}, 20, TriggerQuery::Ignore, "near", 4.5f},
                      RayCase{"IntoTrigger", {1, 0, 0}, 20, TriggerQuery::Collide, "mist", 1.5f},
                      RayCase{"ShortOfNear", {1, 0, 0}, 4.4f, TriggerQuery::Ignore, "", 0},
                      RayCase{"JustReachesNear", {1, 0, 0}, 4.6f, TriggerQuery::Ignore, "near", 4.5f},
                      RayCase{
                          "LongDirectionIsNormalised", {7, 0, 0}, 4.6f, TriggerQuery::Ignore, "near", 4.5f},
                      RayCase{"Backwards", {-1, 0, 0}, 100, TriggerQuery::Collide, "", 0},
                      RayCase{"ZeroDirection", {0, 0, 0}, 100, TriggerQuery::Collide, "", 0},
                      RayCase{"ZeroDistance", {1, 0, 0}, 0, TriggerQuery::Collide, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Raycasts, SeesATransformMovedSinceTheLastStep) {
    // Puts the boxes into the world at their first places, so the move below makes those poses out
    // of date.
    frames(1);
    // The box now spans y from 9.5 to 10.5, and the ray at y = 0 passes under it to the far one.
    find("near")->transform().setPosition({5, 10, 0});
    RaycastHit hit;
    ASSERT_TRUE(raycast({0, 0, 0}, {1, 0, 0}, 20, hit, TriggerQuery::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name(), "far");
}

TEST_F(Raycasts, NamesTheChildColliderOfABodyThatWasHit) {
    GameObject* car = GameObject::create("car");
    car->transform().setPosition({0, 0, -5});
    car->addComponent<Rigidbody>()->setUseGravity(false);
    for (auto [name, x] : {std::pair{"left", -1.0f}, std::pair{"right", 1.0f}}) {
        GameObject* part = GameObject::create(name, car);
        // The parts cover x from -1.5 to -0.5 and 0.5 to 1.5, so each ray below can meet only one
        // of them.
        part->transform().setLocalPosition({x, 0, 0});
        part->addComponent<BoxCollider>()->setSize({1, 1, 1});
    }
    for (auto [x, expected] : {std::pair{-1.0f, "left"}, std::pair{1.0f, "right"}}) {
        RaycastHit hit;
        ASSERT_TRUE(raycast({x, 0, 0}, {0, 0, -1}, 20, hit)) << expected;
        EXPECT_EQ(hit.collider->gameObject()->name(), expected);
        // Both parts report the one body on their parent, while the collider tells them apart.
        EXPECT_EQ(hit.rigidbody(), car->getComponent<Rigidbody>());
        // The ray starts at z = 0 and the car is at z = -5, so the front face is at -4.5.
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    }
}

TEST_F(Raycasts, InactiveCollidersAreNotHit) {
    // With the near box out, the ray must go on to the far one instead of stopping or failing.
    find("near")->setActive(false);
    RaycastHit hit;
    ASSERT_TRUE(raycast({0, 0, 0}, {1, 0, 0}, 20, hit, TriggerQuery::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name(), "far");
}

}  // namespace
}  // namespace br
