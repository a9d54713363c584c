// The test level: the truck stands, drives on the keyboard, climbs the ramp and pushes the boxes about.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/input.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/wheel_controller.h"
#include "scenes/test_level.h"
#include "support/world.h"

namespace br {
namespace {

// Builds the test level afresh for each test and checks that the truck rests on it and can be
// driven. The constructor registers and loads the scene, then looks up the truck that both tests
// measure.
class TestLevel : public test::World {
  protected:
    TestLevel() {
        addScene("Test", buildTestLevel);
        loadNow("Test");
        truck = find("Truck");
    }
    GameObject* truck = nullptr;
};

TEST_F(TestLevel, TruckStandsOnTheGroundAmongTheBoxesAndTheRamp) {
    for (const char* name : {"Ground", "Ramp", "Box1", "Box4", "Main Camera"})
        EXPECT_NE(find(name), nullptr) << name;
    ASSERT_NE(truck, nullptr);
    seconds(2.0);
    auto* car = truck->getComponent<CarController>();
    ASSERT_NE(car, nullptr);
    for (WheelController* w : car->wheels()) EXPECT_TRUE(w->isGrounded());
    // An up.y of 0.999 allows a tilt of about 2.6 degrees; the 0.9 used after the ramp allows
    // about 26.
    EXPECT_GT(truck->transform().up().y, 0.999f);
}

TEST_F(TestLevel, KeyboardDrivesTheTruckUpTheRamp) {
    seconds(1.0);
    Input::setKey(KeyCode::W, true);
    float highest = 0.0f;
    // Steps single frames to catch the peak height, because the truck is down again by the end.
    for (int i = 0; i < 8 * 60; ++i) {
        frames(1);
        highest = std::max(highest, truck->transform().position().y);
    }
    EXPECT_GT(truck->transform().position().z, 45.0f) << "over the ramp";
    EXPECT_GT(highest, 1.5f) << "climbed it";
    EXPECT_GT(truck->transform().up().y, 0.9f) << "and landed on its wheels";
}

}  // namespace
}  // namespace br
