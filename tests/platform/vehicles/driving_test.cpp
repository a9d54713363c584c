// How the trucks drive: the drivetrain's gear choice, the tyres on ice and under hard braking, body roll
// in a turn, a truck parked far from the origin, the surface under each wheel, and smooth drawn motion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/core/time.h"
#include "platform/ui/input.h"
#include "platform/vehicles/car_reset.h"
#include "support/world.h"
#include "vehicle_helpers.h"

namespace br {
namespace {

// Puts simple trucks on flat boxes of a chosen surface, steps the simulation frame by frame and
// measures what the body, wheels and gearbox do. The world tests mostly follow one order: ground,
// truck, a short wait to settle, then pedals or a given rolling speed, then the measurement. The
// gear choice at standstill, the engine's torque curve and the tyre curve are checked directly on
// their own objects, without a world. Limits are mostly ranges, since they judge behaviour and not
// exact trajectories.
constexpr float kKmh = 1.0f / 3.6f;

/// Ground of one surface under a square (400 m by default) centred at `centre`.
GameObject* groundAt(glm::vec3 centre, SurfaceKind kind = SurfaceKind::Asphalt, float size = 400.0f) {
    GameObject* g = GameObject::create("ground");
    // The box is 1 m thick, so sinking its centre by half a metre puts the top face exactly at the
    // height of `centre`.
    g->transform().setPosition(centre + glm::vec3(0.0f, -0.5f, 0.0f));
    auto* c = g->addComponent<BoxCollider>();
    c->setSize({size, 1.0f, size});
    c->surface = kind;
    return g;
}

// The truck starts at its resting height, which leaves the suspension little to settle before a
// test begins.
CarController* truckAt(glm::vec3 at) {
    SimpleVehicleDesc model;
    return buildSimpleVehicle(model, at + glm::vec3(0.0f, restingHeight(model, at.y), 0.0f))
        ->getComponent<CarController>();
}

class Driving : public test::World {};

struct StandstillCase {
    const char* name;
    // 1 asks to go forward, -1 backward, and 0 asks for nothing.
    int direction;
    // -1 is reverse and 0 is neutral. With 0 the test leaves the new drivetrain as it is.
    int startGear;
    int expectedGear;
};

class StandstillGear : public ::testing::TestWithParam<StandstillCase> {};

// Puts the box into the starting gear by holding that gear for one step, then lets go and checks
// what a single further step chooses by itself.
TEST_P(StandstillGear, FollowsWhatTheDriverAsksFor) {
    Drivetrain d;
    DriveRequest r;
    r.standstill = true;
    if (GetParam().startGear != 0) {
        r.heldGear = GetParam().startGear;
        d.step(0.02f, 0.0f, r);
        // While a gear is held the box has no choice to make, so the hold must end before the step
        // under test.
        r.heldGear.reset();
    }
    r.direction = GetParam().direction;
    r.throttle = GetParam().direction != 0 ? 1.0f : 0.0f;
    d.step(0.02f, 0.0f, r);
    EXPECT_EQ(d.gear(), GetParam().expectedGear);
    EXPECT_FALSE(d.shifting()) << "no torque cut when setting off";
}

// Third is kept when setting off forward, so a forward gear is not swapped for first. With nothing
// asked, first drops to neutral.
INSTANTIATE_TEST_SUITE_P(Requests, StandstillGear,
                         ::testing::Values(StandstillCase{"ForwardFromNeutral", 1, 0, 1},
                                           StandstillCase{"ForwardFromReverse", 1, -1, 1},
                                           StandstillCase{"BackwardFromFirst", -1, 1, -1},
                                           StandstillCase{"NothingFromFirst", 0, 1, 0},
                                           StandstillCase{"ForwardStaysInThird", 1, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EngineCurve, RisesToThePeakFallsTowardsTheRedlineAndCutsAtTheLimiter) {
    EngineDesc e;
    EXPECT_NEAR(e.torqueAt(e.idleRpm), e.idleTorqueShare * e.peakTorque, 1.0f);
    EXPECT_NEAR(e.torqueAt(e.peakTorqueRpm), e.peakTorque, 1.0f);
    EXPECT_NEAR(e.torqueAt(e.redlineRpm), e.redlineTorqueShare * e.peakTorque, 1.0f);
    for (float rpm = e.idleRpm; rpm < e.peakTorqueRpm; rpm += 100.0f)
        EXPECT_LE(e.torqueAt(rpm), e.torqueAt(rpm + 100.0f));
    // Both samples stay below the limiter, so the loop judges the slope of the curve and not the
    // cut-off, which has its own check.
    for (float rpm = e.peakTorqueRpm; rpm + 100.0f < e.limiterRpm; rpm += 100.0f)
        EXPECT_GE(e.torqueAt(rpm), e.torqueAt(rpm + 100.0f));
    EXPECT_EQ(e.torqueAt(e.limiterRpm), 0.0f);
    EXPECT_GT(e.frictionAt(e.redlineRpm), e.frictionAt(e.idleRpm)) << "engine braking grows with speed";
    e.scaleToPower(150000.0f);
    float best = 0.0f;
    // The best power is found by trying every 10 rpm, so the result is only near the true peak.
    // The allowed error is 1 % of the target.
    for (float rpm = e.idleRpm; rpm < e.limiterRpm; rpm += 10.0f) best = std::max(best, e.powerAt(rpm));
    EXPECT_NEAR(best, 150000.0f, 1500.0f);
}

TEST(TyreCurve, PeaksAtThePeakSlipAndSlidesLower) {
    TyreDesc t;
    // The curve takes slip as a multiple of the peak slip and returns a share of the full grip, so
    // 1 gives 1.
    EXPECT_NEAR(t.curve(1.0f), 1.0f, 1e-4f);
    EXPECT_LT(t.curve(0.5f), 1.0f);
    EXPECT_LT(t.curve(3.0f), 1.0f);
    // Even at three times the peak slip the grip is still falling towards the sliding share and
    // has not reached it.
    EXPECT_GT(t.curve(3.0f), t.slideShare());
    // Sideways slip takes grip from pulling: the same slip ratio pulls less while cornering.
    EXPECT_LT(combinedFriction(t, 0.1f, 0.15f).x, combinedFriction(t, 0.1f, 0.0f).x);
    // Pulling and cornering share one budget: the two parts together may not exceed full grip,
    // apart from rounding.
    EXPECT_LE(glm::length(combinedFriction(t, 0.3f, -0.4f)), 1.0f + 1e-5f);
    EXPECT_EQ(combinedFriction(t, NAN, 0.0f), glm::vec2(0.0f));
}

TEST_F(Driving, FullThrottleOnIceSpinsTheDrivenWheels) {
    groundAt({0, 0, 0}, SurfaceKind::Ice);
    CarController* car = truckAt({0, 0, 0});
    seconds(1.0);
    car->throttleInput = 1.0f;
    seconds(1.0);
    for (WheelController* w : car->wheels()) {
        EXPECT_EQ(w->surface(), SurfaceKind::Ice);
        // The surface must be right for every wheel, but only driven wheels can be spun by the
        // engine.
        if (!w->drive) continue;
        // The floor of 1 keeps the demand meaningful for a truck that hardly moves: at 0.2 m/s the
        // tread must still pass 3 m/s, and at 2 m/s it must pass 6.
        EXPECT_GT(w->treadSpeed(), 3.0f * std::max(1.0f, w->groundSpeed())) << w->gameObject()->name();
        EXPECT_GT(w->slipRatio(), 1.0f);
    }
    EXPECT_LT(car->forwardSpeed(), 3.0f) << "ice barely pulls";
}

TEST_F(Driving, EachWheelReadsTheSurfaceUnderIt) {
    // Asphalt on the left of the truck, mud on its right.
    GameObject* left = groundAt({-50.5f, 0, 0}, SurfaceKind::Asphalt, 100.0f);
    // Each patch is 100 m wide and centred 50.5 m out, so the two leave a 1 m gap under the middle
    // of the truck and never overlap. A wheel can touch only the patch on its own side.
    GameObject* right = groundAt({50.5f, 0, 0}, SurfaceKind::Mud, 100.0f);
    (void)left;
    (void)right;
    CarController* car = truckAt({0, 0, 0});
    seconds(1.0);
    for (WheelController* w : car->wheels()) {
        ASSERT_TRUE(w->isGrounded()) << w->gameObject()->name();
        const bool onRight = w->transform().localPosition().x > 0.0f;
        EXPECT_EQ(w->surface(), onRight ? SurfaceKind::Mud : SurfaceKind::Asphalt) << w->gameObject()->name();
        EXPECT_EQ(w->surfaceRecord().name, onRight ? "mud" : "asphalt");
    }
}

TEST_F(Driving, BoxShiftsUpUnderFullThrottleAndDownWhenBraking) {
    // Centred 150 m ahead, the ground reaches from z = -50 to 350, which gives the truck room for
    // eight seconds of full throttle.
    groundAt({0, 0, 150});
    CarController* car = truckAt({0, 0, 0});
    seconds(1.0);
    car->throttleInput = 1.0f;
    int highest = 0;
    for (int i = 0; i < 8 * 60; ++i) {
        frames(1);
        // Comparing with the highest gear so far catches a downshift at any moment, not just
        // between neighbouring frames.
        EXPECT_GE(car->gear(), highest) << "never down under full throttle";
        highest = std::max(highest, car->gear());
    }
    EXPECT_GE(highest, 3);
    car->throttleInput = 0.0f;
    car->brakeInput = 0.25f;
    int lowest = highest;
    // Ends while the truck still rolls. At a standstill with nothing asked the box goes to
    // neutral, and that 0 would pass for a low gear.
    for (int i = 0; i < 8 * 60 && car->forwardSpeed() > 1.0f; ++i) {
        frames(1);
        lowest = std::min(lowest, car->gear());
    }
    EXPECT_LE(lowest, highest - 2) << "down through the gears";
}

TEST_F(Driving, HardBrakingAt80LocksTheWheels) {
    groundAt({0, 0, 0});
    CarController* car = truckAt({0, 0, -40});
    seconds(0.5);
    // 80 km/h is about 22.2 m/s. Giving the truck this speed directly saves the run-up.
    car->rollAt(80.0f * kKmh);
    car->brakeInput = 1.0f;
    // A quarter of a second: long enough for the wheels to stop, while the truck itself is still
    // moving fast.
    frames(15);
    for (WheelController* w : car->wheels()) {
        EXPECT_EQ(w->angularVelocity(), 0.0f) << w->gameObject()->name() << " locked: no ABS";
        // A wheel that stands still on moving ground has a slip ratio close to -1.
        EXPECT_LT(w->slipRatio(), -0.9f);
    }
}

TEST_F(Driving, CoastingInTopGearSlowsFasterThanInNeutral) {
    groundAt({0, 0, 0});
    // Index 0 is the run in top gear, index 1 the run in neutral.
    float slowing[2];
    for (int neutral = 0; neutral < 2; ++neutral) {
        CarController* car = truckAt({neutral ? 5.0f : -5.0f, 0, -60});
        seconds(0.5);
        car->heldGear = neutral ? 0 : car->drivetrain.gearbox.topGear();
        car->rollAt(80.0f * kKmh);
        // A tenth of a second passes before the first reading, so the jump to 80 km/h is not part
        // of what is measured.
        frames(6);
        const float before = car->forwardSpeed();
        seconds(1.0);
        // Dividing by kKmh turns m/s into km/h: a loss of 1.5 m/s counts as 5.4.
        slowing[neutral] = (before - car->forwardSpeed()) / kKmh;
        destroy(car->gameObject());
        // Gives the removal a frame to finish before the second truck is built.
        frames(1);
    }
    EXPECT_GE(slowing[0], 4.0f) << "km/h in the first second: engine braking and drag";
    EXPECT_GT(slowing[1], 0.5f) << "drag and rolling resistance alone";
    EXPECT_LT(slowing[1], slowing[0]);
}

TEST_F(Driving, FullLockAt40RollsTheBodyOutwardWithoutTipping) {
    groundAt({0, 0, 0});
    CarController* car = truckAt({0, 0, 0});
    seconds(0.5);
    car->rollAt(40.0f * kKmh);
    car->steerInput = 1.0f;  // right: the body leans left, outward
    float roll = 0.0f, lowestUp = 1.0f;
    // The throttle rises with the missing speed and is full at 0.5 m/s too slow. Above the target
    // it is zero, and the brake is never used.
    for (int i = 0; i < 5 * 60; ++i) {
        // Hold 40 km/h with the throttle.
        car->throttleInput = std::clamp((40.0f * kKmh - car->forwardSpeed()) * 2.0f, 0.0f, 1.0f);
        frames(1);
        const glm::vec3 right = car->transform().right();
        // The first two seconds are left out so that the swing into the turn does not count as
        // steady roll. The height of the right-hand direction gives the angle: 0.035 is about 2
        // degrees. The clamp keeps a rounding error above 1 from turning asin into NaN.
        if (i > 2 * 60) roll = std::max(roll, glm::degrees(std::asin(std::clamp(right.y, -1.0f, 1.0f))));
        lowestUp = std::min(lowestUp, car->transform().up().y);
    }
    // The roll depends on speed, so the angles below mean something only if the truck really held
    // about 40 km/h.
    EXPECT_NEAR(car->forwardSpeed(), 40.0f * kKmh, 3.0f * kKmh);
    // Measured about 2 degrees: outward means the right side (inside of a right turn) rises.
    std::printf("roll %.2f degrees\n", roll);
    // The maximum starts at zero, so a body that leans into the turn leaves it there and fails
    // here.
    EXPECT_GT(roll, 0.8f);
    EXPECT_LT(roll, 8.0f);
    EXPECT_GT(lowestUp, 0.9f) << "stays on its wheels";
}

TEST_F(Driving, TruckParkedFiveKilometresOutStaysPut) {
    // At 5000 a float can only step by about 0.0005 m, so rounding in positions is far coarser
    // here than near the origin.
    const glm::vec3 far{5000.0f, 0.0f, 5000.0f};
    groundAt(far);
    CarController* car = truckAt(far);
    seconds(1.0);
    const glm::vec3 p0 = car->body()->position();
    const glm::quat q0 = car->body()->rotation();
    // These keep the worst moment of ten seconds. A truck that wanders off and comes back still
    // fails.
    float moved = 0.0f, turned = 0.0f;
    for (int i = 0; i < 100; ++i) {
        seconds(0.1);
        moved = std::max(moved, glm::distance(car->body()->position(), p0));
        // Undoing the starting rotation leaves just the turn made since then, whatever its axis.
        turned = std::max(turned, glm::degrees(glm::angle(glm::inverse(q0) * car->body()->rotation())));
    }
    EXPECT_LT(moved, 0.01f);
    EXPECT_LT(turned, 0.1f);
    for (WheelController* w : car->wheels()) EXPECT_TRUE(w->isGrounded());
}

// The parameter is the number of frames drawn per second.
class DrawnMotion : public Driving, public ::testing::WithParamInterface<int> {};

TEST_P(DrawnMotion, AdvancesOnEveryFrameWhileTheBodyKeepsThePhysicsPose) {
    groundAt({0, 0, 0});
    CarController* car = truckAt({0, 0, -50});
    seconds(0.5);
    car->rollAt(40.0f * kKmh);
    car->throttleInput = 0.5f;
    const int fps = GetParam();
    // A tenth of a second at the tested rate: 6 frames at 60, 14 at 144.
    frames(fps / 10, fps);
    float last = car->transform().position().z;
    int stillFrames = 0, offPhysics = 0;
    for (int i = 0; i < fps; ++i) {
        frames(1, fps);
        const float z = car->transform().position().z;
        // Written as a negation so that a NaN position also counts as a frame without progress.
        if (!(z > last)) ++stillFrames;
        if (std::abs(z - car->body()->position().z) > 1e-4f) ++offPhysics;
        // Drawn between the last two steps: never ahead of physics, never more than a step behind.
        EXPECT_LE(z, car->body()->position().z + 1e-4f);
        // The factor 1.2 allows for the speed having changed a little since the step that the
        // distance is worked out from.
        EXPECT_GE(z, car->body()->position().z - car->forwardSpeed() * Time::fixedDeltaTime() * 1.2f);
        last = z;
    }
    // Every drawn frame must move on, including those in which no physics step falls.
    EXPECT_EQ(stillFrames, 0);
    EXPECT_GT(offPhysics, 0) << "the transform shows the interpolated pose";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, DrawnMotion, ::testing::Values(60, 144));

TEST_F(Driving, MovingATransformIsATeleportNotInterpolated) {
    groundAt({0, 0, 0});
    CarController* car = truckAt({0, 0, 0});
    seconds(0.5);
    car->rollAt(10.0f);
    frames(3);
    // Keeps the current height, so the truck lands on its wheels and not in the ground or the air.
    car->transform().setPosition({20.0f, car->transform().position().y, 30.0f});
    frames(1);
    // The truck rolls along z, so x changes only through the move. A pose blended with the old
    // place would lie somewhere between 0 and 20.
    EXPECT_NEAR(car->body()->position().x, 20.0f, 0.3f);
    EXPECT_NEAR(car->transform().position().x, 20.0f, 0.3f) << "no sweep from the old place";
}

struct FlipCase {
    const char* name;
    glm::vec3 at;
    glm::vec3 euler;  // degrees
    // The exact number of resets expected, so 0 means the truck must right itself without help.
    int resets;       // a truck on its side may fall back onto its wheels by itself
};

class Flipped : public Driving, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(Flipped, TruckIsBackOnItsWheelsWithinFourSeconds) {
    groundAt({0, 0, 0});
    CarController* car = truckAt({0, 0, 0});
    auto* reset = car->gameObject()->addComponent<CarReset>();
    seconds(1.0);
    car->transform().setPosition(GetParam().at);
    car->transform().setEulerAngles(GetParam().euler);
    seconds(0.5);
    // Guards the rest of the test: a truck that was already upright would pass without having
    // recovered. On its roof the value is near -1, on its side near 0.
    ASSERT_LT(car->transform().up().y, 0.3f) << "lying as placed";
    // Negative means not yet back. The time found counts from the placing, so it includes the half
    // second already waited: a recovery at i = 150 gives 0.5 + 2.5 = 3 s.
    float back = -1.0f;
    for (int i = 0; i < 4 * 60 && back < 0.0f; ++i) {
        frames(1);
        // Either a reset or a nearly upright body ends the wait; 0.99 is a tilt of about 8
        // degrees.
        if (reset->resets() > 0 || car->transform().up().y > 0.99f)
            back = 0.5f + static_cast<float>(i) / 60.0f;
    }
    ASSERT_GE(back, 0.0f) << "on its wheels within 4 s";
    EXPECT_EQ(reset->resets(), GetParam().resets);
    if (GetParam().resets > 0) {
        EXPECT_GE(back, 2.9f) << "only after 3 s in trouble";
    }
    // A reset truck needs a moment to come to rest before its pose and wheel contact are judged.
    seconds(1.0);
    EXPECT_GT(car->transform().up().y, 0.99f);
    EXPECT_NEAR(car->transform().position().x, GetParam().at.x, 1.5f) << "where it lay";
    EXPECT_NEAR(car->transform().position().z, GetParam().at.z, 1.5f);
    for (WheelController* w : car->wheels()) EXPECT_TRUE(w->isGrounded());
}

INSTANTIATE_TEST_SUITE_P(
    Poses, Flipped,
    ::testing::Values(FlipCase{"OnItsRoof", {3.0f, 2.0f, 4.0f}, {0.0f, 30.0f, 180.0f}, 1},
                      FlipCase{"OnItsSide", {3.0f, 1.0f, 4.0f}, {0.0f, 0.0f, 90.0f}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Driving, StuckTruckIsResetAndTheKeyResetsAtOnce) {
    groundAt({0, 0, 0});
    GameObject* wall = GameObject::create("wall");
    // The near face of the wall is at z = 6, and the wall stands on the ground up to 3 m.
    wall->transform().setPosition({0, 1.5f, 6.5f});
    wall->addComponent<BoxCollider>()->setSize({10, 3, 1});
    CarController* car = truckAt({0, 0, 0});
    auto* reset = car->gameObject()->addComponent<CarReset>();
    seconds(0.5);
    car->throttleInput = 1.0f;  // against the wall, going nowhere
    seconds(2.0);
    EXPECT_EQ(reset->resets(), 0);
    // The trouble time is already running after two seconds, though it has not yet led to a reset.
    EXPECT_GT(reset->troubleTime(), 0.5f);
    seconds(2.5);
    EXPECT_EQ(reset->resets(), 1);
    // Without throttle the truck is no longer trying to move, so the next reset can be put down to
    // the key.
    car->throttleInput = 0.0f;
    seconds(0.5);
    Input::setKey(KeyCode::R, true);
    frames(1);
    // The key is down for one frame only, and the total must rise by exactly one.
    Input::setKey(KeyCode::R, false);
    frames(1);
    EXPECT_EQ(reset->resets(), 2);
}

}  // namespace
}  // namespace br
