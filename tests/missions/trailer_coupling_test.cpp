// Trailer coupling: the pin couples the trailer once, its mission points the way, hitch pins hide in the
// garage, and the camera helper finds the player's vehicle.
#include "missions/trailer_coupling.h"

#include <gtest/gtest.h>

#include "../platform/vehicles/vehicle_helpers.h"
#include "platform/physics/hinge_joint.h"
#include "platform/vehicles/center_of_mass.h"
#include "support/world.h"

namespace br {
namespace {

// A truck with a hitch pin stands ahead of a trailer with a connector volume, and a navigation
// object waits for a mission. Tests move the truck with pinAt() and read the result from the
// joint, the flags and starts, which collects the id and goal of each mission start.
class Trailer : public test::World {
  protected:
    Trailer() {
        truck = GameObject::create("Truck");
        truck->transform().setPosition({0.0f, 1.0f, 0.0f});
        truckBody = truck->addComponent<Rigidbody>();
        // Both bodies are kinematic, so gravity and contacts do not move them and the distances
        // below hold until a test changes them.
        truckBody->setKinematic(true);
        truck->addComponent<BoxCollider>()->setSize({2.0f, 1.0f, 4.0f});
        pin = GameObject::create("HitchPin", truck);
        pin->transform().setLocalPosition({0.0f, 0.0f, -2.5f});
        auto* pinVolume = pin->addComponent<SphereCollider>();
        pinVolume->setTrigger(true);
        pinVolume->setRadius(0.3f);
        pin->addComponent<JointPin>();

        trailer = GameObject::create("Trailer");
        trailer->transform().setPosition({0.0f, 1.0f, -6.0f});
        trailer->addComponent<Rigidbody>()->setKinematic(true);
        joint = trailer->addComponent<HingeJoint>();
        // The joint starts disabled and without a connected body; coupling has to supply both.
        joint->setEnabled(false);
        dorse = trailer->addComponent<Dorse>();
        dorse->startFlag = GameObject::create("StartFlag");
        goal = GameObject::create("Goal");
        goal->transform().setPosition({100.0f, 0.0f, 0.0f});
        dorse->finishTarget = goal;
        dorse->missionId = 3;

        connector = GameObject::create("Connector", trailer);
        connector->setTag(tags::kJointConnector);
        // In world space the connector is centred at z = -6 + 2 = -4 and reaches from -4.5 to
        // -3.5. The pin starts at -2.5 with a radius of 0.3, so a gap of 0.7 keeps them apart at
        // first.
        connector->transform().setLocalPosition({0.0f, 0.0f, 2.0f});
        auto* volume = connector->addComponent<BoxCollider>();
        volume->setTrigger(true);
        volume->setSize({1.0f, 1.0f, 1.0f});
        auto* jc = connector->addComponent<JointConnector>();
        jc->kasaJoint = joint;
        jc->dorse = trailer;
        pointFlag = GameObject::create("PointFlag");
        jc->pointFlag = pointFlag;

        GameObject* nav = GameObject::create("Navigation");
        pointer = GameObject::create("Pointer", nav);
        // The object is inactive while MissionNavigation is added, so that pointer is set before
        // the component wakes.
        nav->setActive(false);
        navigation = nav->addComponent<MissionNavigation>();
        navigation->pointer = pointer;
        nav->setActive(true);
        Dorse::_Mission_OnStart().add(this, [this](int id, GameObject* g) { starts.push_back({id, g}); });
    }
    // Moves the kinematic truck so its pin sits at z.
    void pinAt(float z) {
        // The pin hangs 2.5 behind the truck's origin: for a pin at -4 the truck goes to -1.5. The
        // frames afterwards let the physics notice the new overlap.
        truck->transform().setPosition({0.0f, 1.0f, z + 2.5f});
        frames(3);
    }

    GameObject *truck, *pin, *trailer, *connector, *goal, *pointFlag, *pointer;
    Rigidbody* truckBody;
    HingeJoint* joint;
    Dorse* dorse;
    MissionNavigation* navigation;
    std::vector<std::pair<int, GameObject*>> starts;
};

TEST_F(Trailer, ThePinCouplesTheTrailerOnceAndItsMissionPointsTheWay) {
    frames(2);
    EXPECT_FALSE(pointer->activeSelf()) << "hidden until a mission starts";
    EXPECT_EQ(joint->connectedBody(), nullptr);

    // Coupling destroys the connector, which leaves the raw member pointer unusable; the handle
    // can still be asked whether the object exists.
    Handle<GameObject> connectorHandle(connector);
    pinAt(-4.0f);  // the pin enters the connector volume
    EXPECT_EQ(joint->connectedBody(), truckBody);
    EXPECT_TRUE(joint->enabled());
    EXPECT_FALSE(dorse->startFlag->activeSelf());
    EXPECT_FALSE(pointFlag->activeSelf());
    EXPECT_FALSE(connectorHandle) << "the connector removes itself";
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, 3);
    EXPECT_EQ(starts[0].second, goal);
    EXPECT_TRUE(navigation->navigating());
    EXPECT_TRUE(pointer->activeSelf());
    frames(1);
    const glm::vec3 facing = pointer->transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 toGoal = glm::normalize(goal->transform().position() - pointer->transform().position());
    // A dot product above 0.999 means the pointer's forward axis is within about 2.6 degrees of
    // the goal.
    EXPECT_GT(glm::dot(facing, toGoal), 0.999f);

    // Away and back again: nothing more happens.
    pinAt(10.0f);
    // The pin returns to the place where it coupled, but the connector is gone, so no second start
    // is reported.
    pinAt(-4.0f);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(joint->connectedBody(), truckBody);
}

TEST_F(Trailer, ABodyThatIsNoConnectorCouplesNothing) {
    // Only the tag changes; the pin makes the same move that couples the trailer in the test
    // above.
    connector->setTag("Untagged");
    pinAt(-4.0f);
    EXPECT_EQ(joint->connectedBody(), nullptr);
    EXPECT_TRUE(starts.empty());
}

TEST_F(Trailer, HitchPinsHideInTheGarageAndTheCameraFindsThePlayer) {
    test::flatGround();
    for (bool garage : {true, false}) {
        CarController* car = test::standingTruck();
        car->garageMode = garage;
        auto* pins = car->gameObject()->addComponent<PIN>();
        GameObject* group = GameObject::create("PINGroup", car->gameObject());
        pins->PINGroup = group;
        frames(1);
        EXPECT_EQ(group->activeSelf(), !garage) << "garage " << garage;
        // The car is removed and a frame passes before the next one is made, so no earlier truck
        // is left for the camera to find at the end.
        destroy(car->gameObject());
        frames(1);
    }
    CarController* player = test::standingTruck();
    auto* cam = GameObject::create("Camera")->addComponent<targetCamera>();
    // The camera looks for its player after about one second: nothing at 0.9 s, found by 1.1 s.
    // The target is the object carrying CenterOfMass, not simply the car's root.
    seconds(0.9);
    EXPECT_FALSE(cam->player);
    seconds(0.2);
    EXPECT_EQ(cam->player.get(), player->gameObject()->getComponentInChildren<CenterOfMass>()->gameObject());
}

}  // namespace
}  // namespace br
