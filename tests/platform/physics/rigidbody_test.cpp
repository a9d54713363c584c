// Bodies: gravity, drag, teleports, pose write-back, mass and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_helpers.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

class Bodies : public test::World {};

TEST_F(Bodies, FallingBodyWritesItsPoseBackToTheTransform) {
    GameObject* ball = test::body("ball", {0, 100, 0}, test::Shape::Sphere, true);
    auto* rb = ball->getComponent<Rigidbody>();
    rb->interpolate = false;  // the transform shows the last step's pose itself
    seconds(1.0);             // 50 steps
    // Fifty steps of 0.02 s each add 9.81 * 0.02 m/s. The same steps give a drop of 5.003 m,
    // against 4.905 m for an exact parabola, so the tight tolerance below also pins down the way
    // of integrating.
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
    // Semi-implicit Euler: y drops by g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(ball->transform().position().y, 100.0f - 9.81f * 0.0004f * 50 * 51 / 2, 1e-3f);
}

class DragCases : public Bodies, public ::testing::WithParamInterface<float> {};

// Each step multiplies the speed by 1 / (1 + drag * 0.02). Drag 10 leaves 1 / 1.2 per step, about
// 0.002 m/s after 50 steps, and drag 0 keeps all 20.
TEST_P(DragCases, DragDividesTheVelocityEveryStep) {
    float drag = GetParam();
    GameObject* ball = test::body("ball", {0, 0, 0});
    auto* rb = ball->getComponent<Rigidbody>();
    rb->setDrag(drag);
    rb->setVelocity({20, 0, 0});
    seconds(1.0);
    float expected = 20.0f * std::pow(1.0f / (1.0f + drag * 0.02f), 50.0f);
    // The tolerance is a thousandth of the starting speed, 0.02 m/s.
    EXPECT_NEAR(rb->velocity().x, expected, 1e-3f * 20.0f);
}

INSTANTIATE_TEST_SUITE_P(GameValues, DragCases, ::testing::Values(10.0f, 0.1f, 0.01f, 0.0f));

TEST_F(Bodies, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    GameObject* ball = test::body("ball", {0, 0, 0});
    auto* rb = ball->getComponent<Rigidbody>();
    rb->setVelocity({1, 0, 0});
    seconds(0.5);
    // The body has drifted to about x = 0.5 by now. The write replaces that position, and half a
    // second at 1 m/s leads on to 50.5.
    ball->transform().setPosition({50, 0, 0});
    seconds(0.5);
    // The margin is a little more than the 0.02 m covered in one step.
    EXPECT_NEAR(ball->transform().position().x, 50.5f, 0.03f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
}

TEST_F(Bodies, TeleportedBodyLandsOnWhatIsUnderItsNewPlace) {
    test::staticBox("shelf", {30, 9.5f, 0}, {4, 1, 4});
    test::staticBox("ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* crate = test::body("crate", {0, 0.5f, 0}, test::Shape::Box, true);
    seconds(3.0);  // asleep on the ground
    // The shelf's top is at y = 10, so the crate is let go 0.5 m above it. A body that stayed
    // asleep after the move would hang at 11 instead of resting at 10.5.
    crate->transform().setPosition({30, 11, 0});
    seconds(2.0);
    EXPECT_NEAR(crate->transform().position().y, 10.5f, 0.05f);
}

TEST_F(Bodies, CentreOfMassMovesTheBodyNotTheObject) {
    GameObject* crate = test::body("crate", {0, 5, 0}, test::Shape::Box);
    auto* rb = crate->getComponent<Rigidbody>();
    rb->setCenterOfMass({0, -0.4f, 0});
    seconds(0.5);
    // Compared exactly: shifting the centre of mass must not leak into the object's position, not
    // even as rounding.
    EXPECT_EQ(crate->transform().position(), glm::vec3(0, 5, 0));
    EXPECT_NEAR(rb->worldCenterOfMass().y, 4.6f, 1e-5f);
    // A push through the centre of mass does not turn it.
    rb->addForce({0, 0, 100}, ForceMode::Impulse);
    seconds(0.5);
    // A push applied at the object's origin would act 0.4 m from the centre of mass and set the
    // crate spinning.
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-4f);
    // An impulse of 100 on the default mass of 1 gives 100 m/s.
    EXPECT_NEAR(rb->velocity().z, 100.0f, 1e-3f);
}

TEST_F(Bodies, HeavierBodyGainsLessSpeedFromTheSameImpulse) {
    auto* light = test::body("light", {0, 0, 0})->getComponent<Rigidbody>();
    auto* heavy = test::body("heavy", {10, 0, 0})->getComponent<Rigidbody>();
    heavy->setMass(4.0f);
    frames(1);
    light->addForce({8, 0, 0}, ForceMode::Impulse);
    heavy->addForce({8, 0, 0}, ForceMode::Impulse);
    frames(1);
    // The impulse is divided by the mass: 8 / 1 = 8 and 8 / 4 = 2. The balls are 10 m apart and
    // cannot touch.
    EXPECT_NEAR(light->velocity().x, 8.0f, 1e-4f);
    EXPECT_NEAR(heavy->velocity().x, 2.0f, 1e-4f);
}

TEST_F(Bodies, BadValuesAreRejectedWithAnErrorAndTheOldValueKept) {
    GameObject* ball = test::body("ball", {0, 0, 0});
    auto* rb = ball->getComponent<Rigidbody>();
    auto* sphere = ball->getComponent<SphereCollider>();
    rb->setMass(-3.0f);
    // NaN is a case of its own, because every ordered comparison with it is false and a plain
    // check for negative values would let it pass.
    rb->setMass(NAN);
    rb->setDrag(-1.0f);
    rb->setDrag(INFINITY);
    rb->setVelocity({NAN, 0, 0});
    sphere->setRadius(-1.0f);
    EXPECT_EQ(rb->mass(), 1.0f);
    EXPECT_EQ(rb->drag(), 0.0f);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(sphere->radius(), 0.5f);
    // Six bad calls above, six errors: each one is reported, repeated setters included.
    EXPECT_EQ(log.count("must be"), 6);
}

TEST_F(Bodies, NonFinitePoseIsRefusedAndTheBodyStaysPut) {
    GameObject* ball = test::body("ball", {0, 0, 0});
    GameObject* other = test::body("other", {3, 0, 0});
    // The second ball moves towards the first, from x = 3 to about 2.5, so a bad value that spread
    // through the world would show in its position.
    other->getComponent<Rigidbody>()->setVelocity({-1, 0, 0});
    frames(2);  // in the world
    ball->transform().setPosition({NAN, 0, 0});
    seconds(0.5);
    EXPECT_TRUE(log.contains(LogLevel::Error, "non-finite pose"));
    EXPECT_TRUE(std::isfinite(other->transform().position().x));
    RaycastHit hit;
    ASSERT_TRUE(raycast({-5, 0, 0}, {1, 0, 0}, 10, hit));
    EXPECT_EQ(hit.collider->gameObject(), ball);
    // The ball's surface at x = -0.5 is 4.5 m from the ray's start, so the body is still at its
    // last good place, the origin.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(Bodies, BodyCreatedAtANonFinitePoseStartsAtTheOrigin) {
    // The position is bad before the body enters the world, so there is no earlier pose to keep.
    GameObject* ball = test::body("ball", {NAN, 0, 0});
    seconds(0.1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "ball has a non-finite pose"));
    RaycastHit hit;
    ASSERT_TRUE(raycast({-5, 0, 0}, {1, 0, 0}, 10, hit));
    EXPECT_EQ(hit.collider->gameObject(), ball);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

}  // namespace
}  // namespace br
