// The car controller over the raycast vehicle: standing, driving, braking, steering, enable and garage
// flags, and the same trajectory for the same inputs.
#include <gtest/gtest.h>

#include "platform/physics/hinge_joint.h"
#include "platform/vehicles/center_of_mass.h"
#include "support/world.h"
#include "vehicle_helpers.h"

namespace br {
namespace {

// Every test starts from a truck that has stood for a second on flat ground, so speeds, heights
// and distances are measured from rest rather than from the drop onto the springs. The tests
// change inputs on car and read the result from car, its wheels or rb, the body that moves it.
class Cars : public test::World {
  protected:
    Cars() {
        test::flatGround();
        car = test::standingTruck();
        rb = car->body();
        seconds(1.0);  // settle on the springs
    }
    CarController* car;
    Rigidbody* rb;
};

TEST_F(Cars, TruckStandsLevelOnAllFourWheels) {
    seconds(2.0);
    ASSERT_EQ(car->wheels().size(), 4u);
    for (WheelController* w : car->wheels()) {
        EXPECT_TRUE(w->isGrounded()) << w->gameObject()->name();
        // Grounded alone would also pass for a wheel barely touching, so the spring must be
        // pressed by more than 0.1, yet stay clear of heavy compression.
        EXPECT_GT(w->compression(), 0.1f);
        EXPECT_LT(w->compression(), 0.6f);
    }
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.01f);
    EXPECT_GT(car->transform().up().y, 0.999f);
    EXPECT_EQ(car->gear(), 0) << "neutral at rest";
    EXPECT_NEAR(car->engineRpm(), car->drivetrain.engine.idleRpm, 20.0f);
}

TEST_F(Cars, ThrottleAcceleratesInFirstAndTheEngineTurnsWithTheWheels) {
    car->throttleInput = 1.0f;
    seconds(1.0);
    float speed1 = car->forwardSpeed();
    EXPECT_EQ(car->gear(), 1);
    // Full throttle stays on, so the second speed is taken 2.5 seconds after the start and must be
    // at least 1 above the first.
    seconds(1.5);
    float speed3 = car->forwardSpeed();
    EXPECT_GT(speed1, 1.0f);
    EXPECT_GT(speed3, speed1 + 1.0f);
    EXPECT_NEAR(car->transform().position().x, 0.0f, 0.1f) << "drives straight";
    // Clutch closed: engine speed = driven wheels' spin x total ratio, and carRpm is it over 1000.
    car->throttleInput = 0.3f;
    seconds(1.0);
    // During a shift the engine is not tied to the wheels and the ratio check below would mean
    // nothing, so the test stops here if one is under way.
    ASSERT_FALSE(car->drivetrain.shifting());
    // Each driven wheel adds half its spin, which makes the sum an average only with exactly two
    // driven wheels.
    float spin = 0.0f;
    for (WheelController* w : car->wheels())
        if (w->drive) spin += 0.5f * w->angularVelocity();
    // The factor 60 / (2 pi) turns radians per second into rpm: an average spin of 10 rad/s
    // through a total ratio of 10 is 100 rad/s, or about 955 rpm.
    float expected = spin * car->drivetrain.gearbox.totalRatio(car->gear()) * 60.0f / (2.0f * 3.14159265f);
    EXPECT_NEAR(car->engineRpm(), expected, 0.02f * expected);
    EXPECT_NEAR(car->carRpm(), car->engineRpm() / 1000.0f, 1e-4f);
}

TEST_F(Cars, BrakingDragBringsTheTruckToRestWithinAFewSeconds) {
    car->throttleInput = 1.0f;
    seconds(4.0);
    ASSERT_GT(car->forwardSpeed(), 8.0f);
    car->throttleInput = 0.0f;
    // The stop comes from drag on the body alone; brakeInput stays zero, so the wheel brakes and
    // the reverse gear they can lead to are not involved.
    rb->setDrag(10.0f);
    seconds(3.0);
    EXPECT_LT(glm::length(rb->velocity()), 0.1f);
    for (WheelController* w : car->wheels()) EXPECT_TRUE(w->isGrounded());
}

TEST_F(Cars, DisabledControllerIgnoresThrottleButStillStands) {
    car->setEnabled(false);
    car->throttleInput = 1.0f;
    seconds(2.0);
    EXPECT_LT(std::abs(car->forwardSpeed()), 0.05f);
    for (WheelController* w : car->wheels()) EXPECT_TRUE(w->isGrounded());
    // The throttle has been held at 1 all along, so enabling the controller is enough to drive off
    // without setting the input again.
    car->setEnabled(true);
    seconds(1.0);
    EXPECT_GT(car->forwardSpeed(), 1.0f);
}

TEST_F(Cars, GarageModeTakesNoDriveInput) {
    // Unlike the disabled case, the controller stays enabled here and the flag alone has to hold
    // back both throttle and steering.
    car->garageMode = true;
    car->throttleInput = 1.0f;
    car->steerInput = 1.0f;
    seconds(2.0);
    EXPECT_LT(std::abs(car->forwardSpeed()), 0.05f);
    EXPECT_NEAR(car->transform().position().z, 0.0f, 0.05f);
}

// The brake input doubles as reverse once the truck stands still: gear -1 is selected, and carRpm
// turns negative with it.
TEST_F(Cars, BrakeFromAStandstillReverses) {
    car->brakeInput = 1.0f;
    seconds(2.0);
    EXPECT_LT(car->forwardSpeed(), -1.0f);
    EXPECT_EQ(car->gear(), -1);
    EXPECT_LT(car->carRpm(), 0.0f);
}

TEST_F(Cars, FullBrakesLockTheWheelsAndStopWithinTheTyresGrip) {
    car->throttleInput = 1.0f;
    seconds(3.0);
    car->throttleInput = 0.0f;
    car->brakeInput = 1.0f;
    // Position and speed are taken before the brakes have had a frame to act, so the measured
    // distance includes the time the wheels need to lock.
    float z = car->transform().position().z;
    float v0 = car->forwardSpeed();
    ASSERT_GT(v0, 10.0f);
    frames(12);
    for (WheelController* w : car->wheels()) {
        EXPECT_EQ(w->angularVelocity(), 0.0f) << w->gameObject()->name() << " locked: no ABS";
        // Slip ratio compares tyre speed with road speed, so a wheel at zero spin on a moving
        // truck is near -1.
        EXPECT_LT(w->slipRatio(), -0.9f);
    }
    int frames60 = 0;
    // The loop ends at 0.5 rather than at zero because a brake held at a standstill would drive
    // the truck backwards and shorten the distance. The limit of 300 frames keeps a truck that
    // never slows from hanging the test.
    for (; frames60 < 300 && car->forwardSpeed() > 0.5f; ++frames60) frames(1);
    // Sliding tyres give a little less than their peak grip (1 g on dry asphalt).
    float distance = car->transform().position().z - z;
    // The shortest stop at 1 g is v squared over 2g: from 10 m/s that is about 5.1 m, so the slide
    // would have to end between 5.1 and 8.2 m.
    float peakDistance = v0 * v0 / (2.0f * 9.81f);
    EXPECT_GT(distance, peakDistance);
    EXPECT_LT(distance, 1.6f * peakDistance);
}

// What effects and tyre sounds read: a rolling tyre barely slides, a locked one slides at the ground's
// speed; in the air the record says so and points under the tyre.
TEST_F(Cars, ContactRecordSaysHowTheTyreMeetsTheGround) {
    car->throttleInput = 0.6f;
    seconds(3.0);
    // Easing off to a light throttle leaves little drive force at the tyres, so the slide speed
    // read below is that of nearly free rolling.
    car->throttleInput = 0.1f;
    seconds(0.5);
    for (WheelController* w : car->wheels()) {
        const WheelContact c = w->contact();
        SCOPED_TRACE(w->gameObject()->name());
        EXPECT_TRUE(c.grounded);
        EXPECT_EQ(c.surface, SurfaceKind::Asphalt);
        ASSERT_NE(c.record, nullptr);
        EXPECT_EQ(c.record->kind, SurfaceKind::Asphalt);
        EXPECT_NEAR(c.groundSpeed, car->forwardSpeed(), 0.5f);
        EXPECT_LT(c.slideSpeed, 0.5f) << "rolling";
        EXPECT_GT(c.load, 1000.0f);
        EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
        EXPECT_GT(c.normal.y, 0.99f);
        EXPECT_FALSE(c.inWater);
    }
    car->throttleInput = 0.0f;
    car->brakeInput = 1.0f;
    frames(12);
    for (WheelController* w : car->wheels())
        EXPECT_NEAR(w->contact().slideSpeed, car->forwardSpeed(), 1.0f) << "locked: slides at road speed";
    // The truck is lifted 5 m and read two frames later, while it is still well clear of the
    // ground. A contact point left on the ground would have y near 0 and fail the lower bound of
    // 3.
    car->transform().setPosition(car->transform().position() + glm::vec3(0.0f, 5.0f, 0.0f));
    frames(2);
    for (WheelController* w : car->wheels()) {
        const WheelContact c = w->contact();
        EXPECT_FALSE(c.grounded);
        EXPECT_EQ(c.slideSpeed, 0.0f);
        EXPECT_GT(c.point.y, 3.0f) << "under the tyre in the air";
    }
}

TEST_F(Cars, SteeringRightTurnsTowardsPlusX) {
    car->throttleInput = 0.6f;
    car->steerInput = 1.0f;
    seconds(3.0);
    EXPECT_GT(car->transform().position().x, 1.0f);
    // The truck starts facing +z, so a forward x above 0.3 means it has turned by at least about
    // 17 degrees, not just drifted sideways.
    EXPECT_GT(car->transform().forward().x, 0.3f);
    EXPECT_GT(car->transform().up().y, 0.95f) << "still on its wheels";
}

TEST_F(Cars, WheelVisualsSitAtTheHubsAndSpinWhileDriving) {
    WheelController* w = car->wheels().front();
    GameObject* visual = w->visual();
    ASSERT_NE(visual, nullptr);
    glm::vec3 hub = visual->transform().position();
    EXPECT_NEAR(hub.y, w->radius(), 0.02f) << "the tyre touches the ground";
    glm::quat before = visual->transform().rotation();
    car->throttleInput = 1.0f;
    seconds(0.5);
    // The dot product of two rotations is the cosine of half the angle between them, and 1 means
    // no change. A difference above 0.001 needs a turn of roughly 5 degrees.
    EXPECT_GT(std::abs(glm::dot(before, visual->transform().rotation()) - 1.0f), 1e-3f);
    // The truck has moved by now, so the hub is compared in the truck's own space. Only x and z
    // are checked, since height changes with the spring.
    glm::vec3 local = car->transform().inverseTransformPoint(visual->transform().position());
    EXPECT_NEAR(local.x, w->transform().localPosition().x, 1e-3f);
    EXPECT_NEAR(local.z, w->transform().localPosition().z, 1e-3f);
}

TEST_F(Cars, CentreOfMassMarkerSetsTheBodysCentre) {
    auto* com = car->getComponent<CenterOfMass>();
    ASSERT_NE(com, nullptr);
    EXPECT_NEAR(glm::distance(rb->centerOfMass(), SimpleVehicleDesc{}.centerOfMass), 0.0f, 1e-5f);
    com->offset = {0, 0.1f, 0.2f};
    // Assigning the offset is not relied on to reach the body; apply() is called to hand it over
    // before the centre is read back.
    com->apply();
    EXPECT_NEAR(glm::distance(rb->centerOfMass(), glm::vec3(0, 0.1f, 0.2f)), 0.0f, 1e-5f);
}

TEST_F(Cars, DrivingIntoAWallHitsTheBodyCollider) {
    // Sits on the truck's object and records which of the truck's own colliders was hit. Names
    // pile up in order, while speed is overwritten by each new collision.
    struct Hits : Component {
        void onCollisionEnter(const Collision& c) override {
            names.push_back(c.contacts.front().thisCollider->gameObject()->name());
            speed = glm::length(c.relativeVelocity);
        }
        std::vector<std::string> names;
        float speed = 0;
    };
    GameObject* wall = GameObject::create("wall");
    wall->transform().setPosition({0, 1.5f, 20});
    wall->addComponent<BoxCollider>()->setSize({10, 3, 1});
    auto* hits = car->gameObject()->addComponent<Hits>();
    car->throttleInput = 1.0f;
    float speed = 0;
    for (int i = 0; i < 600 && hits->names.empty(); ++i) {
        // Speed is sampled before the frame runs, so when the loop ends it holds the speed just
        // ahead of the impact. Read afterwards, it would already include what the wall took away.
        speed = car->forwardSpeed();
        frames(1);
    }
    ASSERT_FALSE(hits->names.empty());
    EXPECT_EQ(hits->names.front(), "COLL");
    EXPECT_NEAR(hits->speed, speed, 0.1f * speed);
}

TEST_F(Cars, DeactivatedTruckStandsAgainWhenBack) {
    car->gameObject()->setActive(false);
    seconds(0.5);
    EXPECT_FALSE(car->running());
    car->gameObject()->setActive(true);
    seconds(2.0);
    EXPECT_TRUE(car->running());
    for (WheelController* w : car->wheels()) EXPECT_TRUE(w->isGrounded());
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.02f);
}

TEST_F(Cars, TowedTrailerFollowsRoundABendOnItsWheels) {
    GameObject* trailer = buildSimpleTrailer(car->gameObject());
    auto* hinge = trailer->getComponent<HingeJoint>();
    // Measures how far the joint has been pulled apart: the trailer's anchor and the truck's hitch
    // point are both taken to world space, where they should coincide. The hitch coordinates are
    // in the truck's space and must match where the trailer is attached.
    auto hitchGap = [&] {
        glm::vec3 onTrailer = trailer->transform().transformPoint(hinge->anchor());
        glm::vec3 onTruck = car->transform().transformPoint({0.0f, 0.6f, -2.9f});
        return glm::distance(onTrailer, onTruck);
    };
    seconds(1.0);
    EXPECT_LT(hitchGap(), 0.05f);
    car->throttleInput = 0.5f;
    car->steerInput = -0.6f;
    seconds(6.0);
    EXPECT_TRUE(hinge->holding());
    EXPECT_LT(hitchGap(), 0.05f);
    EXPECT_LT(std::abs(car->forwardSpeed()), 20.0f);
    EXPECT_GT(glm::distance(car->transform().position(), glm::vec3(0.0f)), 10.0f);
    EXPECT_GT(trailer->transform().up().y, 0.95f);
    // The trailer carries a CarController of its own, which is where its wheels are listed.
    for (WheelController* w : trailer->getComponent<CarController>()->wheels()) EXPECT_TRUE(w->isGrounded());
}

class WheelTuning : public Cars {
  protected:
    int restarts() const { return restarts_; }
    // Has to be called before the change under test, as restarts that happened earlier are not
    // counted. All wheels add to the same total.
    void count() {
        for (WheelController* w : car->wheels()) w->restarted.add(this, [this] { ++restarts_; });
    }
    // Runs the simulation for two seconds before reading, so each call lets the truck settle after
    // whatever was changed just before it.
    float rideHeight() {
        seconds(2.0);
        return car->transform().position().y;
    }
    int restarts_ = 0;
};

TEST_F(WheelTuning, RadiusChangeRestartsTheWheelsAndRaisesTheTruck) {
    count();
    float before = rideHeight();
    for (WheelController* w : car->wheels()) {
        w->setRadius(0.6f);
        w->restart();  // as tuning does after a radius change: still one restart per wheel
    }
    float after = rideHeight();
    // Two restart requests per wheel, from the setter and the explicit call, must come out as one:
    // 4 for the truck, not 8. The radius grows from 0.5 to 0.6, hence the rise of 0.1.
    EXPECT_EQ(restarts(), 4);
    EXPECT_NEAR(after - before, 0.1f, 0.01f);
}

TEST_F(WheelTuning, SpringForceChangeAppliesWithoutARestart) {
    count();
    float before = rideHeight();
    float compression = car->wheels().front()->compression();
    for (WheelController* w : car->wheels()) w->setSpringMaxForce(8000.0f);
    float after = rideHeight();
    EXPECT_EQ(restarts(), 0);
    EXPECT_LT(after, before - 0.05f) << "softer springs sit lower";
    // The maximum force drops from 16000 to 8000 while the weight stays the same, so the spring
    // has to be pressed twice as far: 0.2 would become 0.4.
    EXPECT_NEAR(car->wheels().front()->compression(), 2.0f * compression, 0.05f);
}

TEST_F(WheelTuning, RecordFollowsTheControllerWhenReset) {
    WheelController* w = car->wheels().front();
    w->setRadius(0.7f);
    w->setRimOffset(0.05f);
    EXPECT_EQ(w->wheel.tireRadius, 0.5f) << "the record changes only when reset";
    w->wheel.resetSettings(*w);
    EXPECT_EQ(w->wheel.tireRadius, 0.7f);
    EXPECT_EQ(w->wheel.rimOffset, 0.05f);
    // The inertia is that of a solid disc, half of mass times radius squared, and 0.49 is the new
    // radius 0.7 squared. It shows that derived values are renewed by the reset too.
    EXPECT_NEAR(w->wheel.inertia, 0.5f * w->wheel.mass * 0.49f, 1e-4f);
}

TEST_F(WheelTuning, BadWheelSettingsAreRefused) {
    WheelController* w = car->wheels().front();
    w->setRadius(0.0f);
    w->setSpringLength(-1.0f);
    w->setSpringMaxForce(NAN);
    w->setRimOffset(INFINITY);
    // These are the values the wheel had before the four refused calls, one each for zero,
    // negative, not-a-number and infinity; each refusal also logs one line.
    EXPECT_EQ(w->radius(), 0.5f);
    EXPECT_EQ(w->springLength(), 0.35f);
    EXPECT_EQ(w->springMaxForce(), 16000.0f);
    EXPECT_EQ(w->rimOffset(), 0.0f);
    EXPECT_EQ(log.count("kept the previous value"), 4);
}

// The same inputs at the fixed step give the same trajectory, run after run.
std::vector<glm::vec3> drive() {
    // The run has a Runtime of its own instead of the fixture's world, and it is destroyed on
    // return, so no state is carried from one run into the next.
    RuntimeOptions o;
    Runtime rt(std::move(o));
    test::flatGround();
    // Five loose boxes stand across the way at x = -4, -2, 0, 2 and 4.
    for (int i = 0; i < 5; ++i) {
        GameObject* box = GameObject::create("box");
        box->transform().setPosition({2.0f * static_cast<float>(i) - 4.0f, 0.5f, 25.0f});
        box->addComponent<Rigidbody>()->setMass(50.0f);
        box->addComponent<BoxCollider>();
    }
    CarController* car = test::standingTruck();
    std::vector<glm::vec3> path;
    for (int frame = 0; frame < 600; ++frame) {
        // Inputs depend on the frame number alone, never on time or chance. Full throttle lasts
        // 300 frames, steering swings through a full cycle about every 314, and the brake joins
        // the light throttle from frame 501.
        car->throttleInput = frame < 300 ? 1.0f : 0.3f;
        car->steerInput = std::sin(static_cast<float>(frame) * 0.02f);
        car->brakeInput = frame > 500 ? 1.0f : 0.0f;
        rt.tick(1.0 / 60.0);
        // Sampled after the tick on every 30th frame, which gives 20 positions, the first of them
        // one step into the run.
        if (frame % 30 == 0) path.push_back(car->transform().position());
    }
    return path;
}

TEST(CarDeterminism, SameInputsGiveTheSameTrajectory) {
    std::vector<glm::vec3> first = drive();
    std::vector<glm::vec3> second = drive();
    ASSERT_EQ(first.size(), second.size());
    // The comparison is exact, without a tolerance, because even a tiny difference would show that
    // the runs had parted.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "sample " << i;
    EXPECT_GT(glm::length(first.back() - first.front()), 20.0f) << "the truck went somewhere";
}

}  // namespace
}  // namespace br
