// Collisions: one enter per contact that begins, with the approach speed and the colliders on each side.
#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include "physics_helpers.h"
#include "platform/core/find.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

// Runs small physics scenes and checks which contacts are reported and what wakes a sleeping
// world. Bodies and static boxes carry an EventLog that records hits; a test lets simulated time
// pass, then reads the logs and positions. Where sleep matters, the scene first settles for four
// seconds and asserts that the body really sleeps, as the later steps would prove nothing
// otherwise. Two suites take parameters: one aims a ball at different parts of a compound body,
// the other disturbs a resting crate in different ways.
class Collisions : public test::World {};

struct HitCase {
    const char* target;  // the part of the car the ball is aimed at
    float height;        // y of the ball's path
};

class CollisionParts : public Collisions, public ::testing::WithParamInterface<HitCase> {};

TEST_P(CollisionParts, HitNamesTheColliderOnEachSideAndTheRelativeSpeed) {
    // A car-like body: a body collider "COLL" on top and a wheel below it.
    GameObject* car = GameObject::create("car");
    // Without gravity the car stays at its height, so the ball meets the part it is aimed at.
    car->addComponent<Rigidbody>()->setUseGravity(false);
    car->getComponent<Rigidbody>()->setMass(1000.0f);
    auto* carLog = car->addComponent<test::EventLog>();
    GameObject* coll = GameObject::create("COLL", car);
    coll->transform().setLocalPosition({0, 1, 0});
    coll->addComponent<BoxCollider>()->setSize({2, 1, 4});
    // The wheel spans y = -0.6 to 0.2 and the box above it 0.5 to 1.5. A ball of radius 0.2 at y =
    // 1 or -0.2 can thus touch only one of them.
    GameObject* wheel = GameObject::create("Wheel", car);
    wheel->transform().setLocalPosition({0, -0.2f, 0});
    wheel->addComponent<SphereCollider>()->setRadius(0.4f);

    GameObject* ball = test::body("ball", {-6, GetParam().height, 0});
    auto* ballLog = ball->addComponent<test::EventLog>();
    ball->getComponent<SphereCollider>()->setRadius(0.2f);
    ball->getComponent<Rigidbody>()->setVelocity({6, 0, 0});

    // At 6 m/s the ball reaches the box after 4.8 m (0.8 s) or the wheel after 5.4 m (0.9 s), so
    // both cases have their contact well within this time.
    seconds(1.5);
    ASSERT_EQ(carLog->hits.size(), 1u);
    ASSERT_EQ(ballLog->hits.size(), 1u);
    const auto& c = carLog->hits[0];
    EXPECT_EQ(c.mine, GetParam().target);
    EXPECT_EQ(c.theirs, "ball");
    EXPECT_TRUE(c.otherHasBody);
    // Each side gets its own velocity minus the other's: 0 - 6 = -6 for the car and 6 - 0 = 6 for
    // the ball. The tight tolerance also requires the speed from before the impact, not what is
    // left after it.
    EXPECT_NEAR(c.relativeVelocity.x, -6.0f, 1e-3f);
    EXPECT_NEAR(glm::length(c.relativeVelocity), 6.0f, 1e-3f);
    const auto& b = ballLog->hits[0];
    EXPECT_EQ(b.mine, "ball");
    EXPECT_EQ(b.theirs, GetParam().target);
    EXPECT_EQ(b.otherObject, GetParam().target);
    EXPECT_NEAR(b.relativeVelocity.x, 6.0f, 1e-3f);
    // The car was pushed.
    EXPECT_GT(car->getComponent<Rigidbody>()->velocity().x, 0.0f);
}

// The target doubles as the suffix of the test's name, so targets must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Parts, CollisionParts,
                         ::testing::Values(HitCase{"COLL", 1.0f}, HitCase{"Wheel", -0.2f}),
                         [](const auto& info) { return std::string(info.param.target); });

TEST_F(Collisions, BodyLandingOnStaticGroundHitsOnceAndNotAgainWhileResting) {
    GameObject* ground = test::staticBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* groundLog = ground->addComponent<test::EventLog>();
    // The ground's top is at y = 0 and the crate rests with its centre at 0.5, so starting at 3
    // leaves a fall of 2.5 m.
    GameObject* crate = test::body("crate", {0, 3, 0}, test::Shape::Box, true);
    auto* crateLog = crate->addComponent<test::EventLog>();

    seconds(4.0);
    ASSERT_EQ(crateLog->hits.size(), 1u);
    EXPECT_EQ(crateLog->hits[0].theirs, "ground");
    // The ground has a collider but no Rigidbody; the hit is still reported, to both sides.
    EXPECT_FALSE(crateLog->hits[0].otherHasBody);
    // Fell 2.5 m: about sqrt(2 g h) = 7 m/s downwards when it touched.
    EXPECT_NEAR(crateLog->hits[0].relativeVelocity.y, -7.0f, 0.4f);
    ASSERT_EQ(groundLog->hits.size(), 1u);
    EXPECT_EQ(groundLog->hits[0].theirs, "crate");
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

TEST_F(Collisions, APairThatSleptIsStillInTouchWhenItWakesButALiftedBodyHitsAgain) {
    test::staticBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = test::body("crate", {0, 1, 0}, test::Shape::Box, true);
    auto* log = crate->addComponent<test::EventLog>();
    auto* rb = crate->getComponent<Rigidbody>();
    seconds(4.0);
    ASSERT_TRUE(rb->isSleeping());
    ASSERT_EQ(log->hits.size(), 1u);
    // Waking must not make the lasting contact look like a new one, so the count stays at one.
    rb->wakeUp();
    seconds(0.5);
    EXPECT_EQ(log->hits.size(), 1u);
    // Lifting the crate ends the contact. It falls the 1.5 m back in about 0.55 s, and that
    // landing is a new hit.
    crate->transform().setPosition({0, 2, 0});
    seconds(1.5);
    EXPECT_EQ(log->hits.size(), 2u);
}

// Once everything sleeps the world stands still; whatever a game does to it next still moves it.
struct WakeCase {
    const char* name;
    // Plain function pointers, so the lambdas in the cases cannot capture; they work from their
    // arguments or look objects up by name.
    void (*act)(GameObject* crate);
    bool (*moved)(GameObject* crate, glm::vec3 rested);  // after half a second
};

class AWorldAsleep : public Collisions, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(AWorldAsleep, MovesAgainForWhatAGameDoesToIt) {
    test::staticBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = test::body("crate", {0, 1, 0}, test::Shape::Box, true);
    auto* rb = crate->getComponent<Rigidbody>();
    seconds(4.0);
    ASSERT_TRUE(rb->isSleeping());
    const glm::vec3 rested = crate->transform().position();
    seconds(1.0);
    // Compared exactly: a sleeping body may not drift at all.
    EXPECT_EQ(crate->transform().position(), rested);
    GetParam().act(crate);
    seconds(0.5);
    EXPECT_TRUE(GetParam().moved(crate, rested)) << glm::to_string(crate->transform().position());
}

// Each case pairs an action with a check that allows for half a second of movement, measured from
// the rested position where that is useful.
INSTANTIATE_TEST_SUITE_P(
    Wakes, AWorldAsleep,
    ::testing::Values(
        WakeCase{"Force",
                 [](GameObject* c) {
                     c->getComponent<Rigidbody>()->addForce({0, 0, 400});
                 },
                 [](GameObject* c, glm::vec3 r) { return c->transform().position().z > r.z + 0.5f; }},
        WakeCase{"Velocity",
                 [](GameObject* c) {
                     c->getComponent<Rigidbody>()->setVelocity({3, 0, 0});
                 },
                 [](GameObject* c, glm::vec3 r) { return c->transform().position().x > r.x + 0.5f; }},
        // Bullet leaves a body asleep when what it rests on goes; a game expects it to fall.
        WakeCase{"GroundGone", [](GameObject*) { destroy(findAnyByName("ground")); },
                 [](GameObject* c, glm::vec3 r) { return c->transform().position().y < r.y - 0.5f; }},
        WakeCase{"Teleport",
                 [](GameObject* c) {
                     // Half a second of free fall from y = 4 is about 1.2 m, which puts the crate
                     // near 2.8, clearly under the 3.5 asked for. A crate left asleep would hang
                     // at 4.
                     c->transform().setPosition({0, 4, 0});
                 },
                 [](GameObject* c, glm::vec3) { return c->transform().position().y < 3.5f; }},
        // A ball dropped onto the sleeping crate lands on it rather than falling through.
        WakeCase{"BodyDroppedOnIt",
                 [](GameObject* c) {
                     test::body("ball", c->transform().position() + glm::vec3(0, 2, 0), test::Shape::Sphere,
                                true);
                 },
                 [](GameObject* c, glm::vec3) {
                     const float y = findAnyByName("ball")->transform().position().y;
                     // Heights are taken from the crate's centre, where the ball began at 2, so a
                     // value under 1.9 means that it has started to fall.
                     return y < c->transform().position().y + 1.9f && y > c->transform().position().y + 0.7f;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Collisions, ACrateAsleepOnAnotherFallsWhenTheOneBelowGoes) {
    test::staticBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    // The two crates are placed exactly where they rest, at 0.5 and 1.5, so the stack settles
    // without a drop.
    GameObject* below = test::body("below", {0, 0.5f, 0}, test::Shape::Box, true);
    GameObject* above = test::body("above", {0, 1.5f, 0}, test::Shape::Box, true);
    seconds(4.0);
    ASSERT_TRUE(above->getComponent<Rigidbody>()->isSleeping());
    const float rested = above->transform().position().y;
    // The ground stays, so the upper crate has to be woken by the loss of the body it touches.
    destroy(below);
    seconds(0.5);
    // The 1 m fall to the ground takes about 0.45 s, so the crate is well past this mark after
    // half a second.
    EXPECT_LT(above->transform().position().y, rested - 0.5f);
}

TEST_F(Collisions, KinematicBodyAgainstStaticReportsNothing) {
    auto* wallLog = test::staticBox("wall", {0, 0, 0}, {1, 4, 4})->addComponent<test::EventLog>();
    GameObject* mover = test::body("mover", {-3, 0, 0}, test::Shape::Box);
    mover->getComponent<Rigidbody>()->setKinematic(true);
    for (int i = 0; i < 60; ++i) {
        // Sixty steps of 0.1 carry the mover from x = -3 to 3, straight through the wall, which
        // spans -0.5 to 0.5. The overlap is real, and still no hit may be logged.
        mover->transform().translate({0.1f, 0, 0}, true);
        frames(1);
    }
    EXPECT_TRUE(wallLog->hits.empty());
}

TEST_F(Collisions, KinematicBodyPushesADynamicOne) {
    GameObject* pusher = test::body("pusher", {-2, 0, 0}, test::Shape::Box);
    pusher->getComponent<Rigidbody>()->setKinematic(true);
    GameObject* crate = test::body("crate", {0, 0, 0}, test::Shape::Box);
    auto* crateLog = crate->addComponent<test::EventLog>();
    for (int i = 0; i < 60; ++i) {
        // Sixty steps of 0.05 take the pusher from x = -2 to 1, so a crate centre beyond 1 lies
        // ahead of it.
        pusher->transform().translate({0.05f, 0, 0}, true);
        frames(1);
    }
    // The whole list is compared, so a second hit while the pushing goes on would fail here.
    EXPECT_EQ(crateLog->lines, (std::vector<std::string>{"hit:pusher"}));
    EXPECT_GT(crate->transform().position().x, 1.0f) << "pushed along ahead of the pusher";
}

}  // namespace
}  // namespace br
