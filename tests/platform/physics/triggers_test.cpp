// Trigger volumes: one enter and one exit per passage, on both sides, and exits owed by what leaves.
#include <gtest/gtest.h>

#include "physics_helpers.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

using Lines = std::vector<std::string>;

// Supplies the shared gate. It is built only when a test calls for it, so tests with other volumes
// start without one.
class Triggers : public test::World {
  protected:
    /// A 2 m trigger cube at the origin with a log; the ball's log comes with ball().
    test::EventLog* gate() {
        GameObject* g = test::staticBox("gate", {0, 0, 0}, {2, 2, 2}, true);
        return g->addComponent<test::EventLog>();
    }
};

class TriggerPassage : public Triggers, public ::testing::WithParamInterface<test::Shape> {};

TEST_P(TriggerPassage, BodyPassingThroughEntersAndLeavesOnceOnBothSides) {
    test::EventLog* gateLog = gate();
    GameObject* ball = test::body("ball", {-5, 0, 0}, GetParam());
    auto* ballLog = ball->addComponent<test::EventLog>();
    ball->getComponent<Rigidbody>()->setVelocity({10, 0, 0});

    // The ball is now at x = -0.5, inside the cube that spans -1 to 1. A half-metre radius touches
    // it at -1.5 after 0.35 s and leaves it at 1.5 after 0.65 s.
    seconds(0.45);
    EXPECT_EQ(gateLog->lines, (Lines{"enter:ball"})) << "inside after 4.5 m";
    seconds(1.0);
    // The ball comes out on the far side, so the trigger reports it without blocking it.
    EXPECT_GT(ball->transform().position().x, 5.0f);
    EXPECT_EQ(gateLog->lines, (Lines{"enter:ball", "exit:ball"}));
    // Each side hears about the other, so the names are swapped.
    EXPECT_EQ(ballLog->lines, (Lines{"enter:gate", "exit:gate"}));
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriggerPassage,
                         ::testing::Values(test::Shape::Box, test::Shape::Sphere, test::Shape::Capsule));

TEST_F(Triggers, BodyRestingInsideReportsNoRepeats) {
    test::staticBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* zone = test::staticBox("zone", {0, 1, 0}, {6, 4, 6}, true);
    auto* zoneLog = zone->addComponent<test::EventLog>();
    // Starts inside the zone, which reaches from y = -1 to 3, and drops 0.5 m to the ground
    // without leaving it.
    GameObject* crate = test::body("crate", {0, 1, 0}, test::Shape::Box, true);

    seconds(5.0);  // lands, settles and falls asleep inside
    // The ground overlaps the zone as well but is missing from the log, since both are static.
    // Falling asleep must not look like leaving.
    EXPECT_EQ(zoneLog->lines, (Lines{"enter:crate"}));
    EXPECT_TRUE(crate->getComponent<Rigidbody>()->isSleeping());
}

// Ways to vanish from a trigger without moving out of it.
enum class Leave { Deactivate, Destroy, DisableCollider };

class TriggerLeave : public Triggers, public ::testing::WithParamInterface<Leave> {};

TEST_P(TriggerLeave, BodyThatLeavesWhileInsideOwesOneExit) {
    test::EventLog* gateLog = gate();
    GameObject* ball = test::body("ball", {0, 0, 0});
    seconds(0.1);
    // An exit is owed only after an enter, so the test stops here if there was none.
    ASSERT_EQ(gateLog->lines, (Lines{"enter:ball"}));

    switch (GetParam()) {
        case Leave::Deactivate:
            ball->setActive(false);
            break;
        case Leave::Destroy:
            // The log reads the other object's name in its exit handler, so the destroyed ball
            // must still be readable when the exit is delivered.
            destroy(ball);
            break;
        case Leave::DisableCollider:
            ball->getComponent<SphereCollider>()->setEnabled(false);
            break;
    }
    seconds(0.5);
    EXPECT_EQ(gateLog->lines, (Lines{"enter:ball", "exit:ball"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerLeave,
                         ::testing::Values(Leave::Deactivate, Leave::Destroy, Leave::DisableCollider));

TEST_F(Triggers, BodyComingBackInsideEntersAgain) {
    test::EventLog* gateLog = gate();
    GameObject* ball = test::body("ball", {0, 0, 0});
    seconds(0.1);
    ball->setActive(false);
    seconds(0.1);
    // The ball has not moved. Coming back counts as a new passage, so a second enter follows the
    // exit.
    ball->setActive(true);
    seconds(0.5);
    EXPECT_EQ(gateLog->lines, (Lines{"enter:ball", "exit:ball", "enter:ball"}));
}

TEST_F(Triggers, TriggerOnAChildOfABodyTellsTheBodysObjectToo) {
    // The vehicle's detection volume is a child trigger; the component that reacts sits on the vehicle.
    GameObject* point = test::staticBox("point", {0, 0, 0}, {2, 2, 2}, true);
    auto* pointLog = point->addComponent<test::EventLog>();
    GameObject* truck = test::body("truck", {-6, 0, 0}, test::Shape::Box);
    auto* truckLog = truck->addComponent<test::EventLog>();
    GameObject* sensor = GameObject::create("sensor", truck);
    // Sits at the truck's own position with the default box, so the two colliders reach the point
    // together.
    sensor->addComponent<BoxCollider>()->setTrigger(true);
    truck->getComponent<Rigidbody>()->setVelocity({10, 0, 0});

    // The truck is at x = -1 by now. Its front met the cube's face at -1 when its centre was at
    // -1.5, after 0.45 s.
    seconds(0.5);
    // The truck hears its own box and its sensor meet the point; the point hears both.
    EXPECT_EQ(truckLog->lines, (Lines{"enter:point", "enter:point"}));
    // The other side is named by its collider's object, so the sensor appears under its own name.
    // It also shows that two triggers can meet.
    EXPECT_EQ(pointLog->lines, (Lines{"enter:truck", "enter:sensor"}));
    EXPECT_EQ(sensor->getComponent<BoxCollider>()->attachedRigidbody(), truck->getComponent<Rigidbody>());
}

TEST_F(Triggers, SensorDoesNotMeetItsOwnBody) {
    GameObject* truck = test::body("truck", {0, 0, 0}, test::Shape::Box);
    auto* truckLog = truck->addComponent<test::EventLog>();
    GameObject* sensor = GameObject::create("sensor", truck);
    sensor->addComponent<BoxCollider>()->setTrigger(true);
    seconds(0.5);
    // The boxes overlap from the start, but colliders of one body are not reported to each other.
    EXPECT_TRUE(truckLog->lines.empty());
}

/// Hides whatever enters, as passed checkpoint markers do.
class HideOnEnter : public Component {
  public:
    // Changes the world from within an event, while other events of the same step may still be
    // waiting.
    void onTriggerEnter(Collider& other) override { other.gameObject()->setActive(false); }
};

TEST_F(Triggers, HandlerThatDeactivatesTheEnteringBodyGetsItsExitOnce) {
    test::EventLog* gateLog = gate();
    // Shares the gate with the log, so each enter is recorded and also hides the one who entered.
    gateLog->gameObject()->addComponent<HideOnEnter>();
    GameObject* ball = test::body("ball", {-3, 0, 0});
    GameObject* other = test::body("other", {3, 0, 0});
    ball->getComponent<Rigidbody>()->setVelocity({10, 0, 0});
    // Mirrors the first ball, so both arrive at the same time, after about 0.15 s, and one is
    // hidden while the other's enter is due.
    other->getComponent<Rigidbody>()->setVelocity({-10, 0, 0});

    seconds(1.0);
    EXPECT_FALSE(ball->activeSelf());
    EXPECT_FALSE(other->activeSelf());
    // Counts entries instead of comparing the whole list, which leaves the order between the two
    // balls open.
    EXPECT_EQ(std::count(gateLog->lines.begin(), gateLog->lines.end(), "enter:ball"), 1);
    EXPECT_EQ(std::count(gateLog->lines.begin(), gateLog->lines.end(), "exit:ball"), 1);
    EXPECT_EQ(std::count(gateLog->lines.begin(), gateLog->lines.end(), "enter:other"), 1);
    EXPECT_EQ(std::count(gateLog->lines.begin(), gateLog->lines.end(), "exit:other"), 1);
}

TEST_F(Triggers, StaticColliderInsideAStaticTriggerReportsNothing) {
    test::EventLog* gateLog = gate();
    // The rock lies fully inside the gate, but neither has a body, and two static colliders make
    // no event.
    test::staticBox("rock", {0, 0, 0}, {1, 1, 1});
    seconds(0.5);
    EXPECT_TRUE(gateLog->lines.empty());
}

TEST_F(Triggers, DisabledComponentsHearNothing) {
    test::EventLog* gateLog = gate();
    // Only the log is disabled. The gate's collider stays on and the ball lies inside it, so the
    // silence comes from the component.
    gateLog->setEnabled(false);
    test::body("ball", {0, 0, 0});
    seconds(0.2);
    EXPECT_TRUE(gateLog->lines.empty());
}

}  // namespace
}  // namespace br
