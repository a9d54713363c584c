// The input mapping: keyboard, gamepad axes and the three mobile schemes, into the car controller.
#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/mobile_controller_setting.h"
#include "support/world.h"
#include "vehicle_helpers.h"

namespace br {
namespace {

// Feeds made-up keys, axes, touches and mouse state into Input, lets a frame pass, and checks the
// four driving values that arrive in the car controller. The fixture builds a bare truck with a
// controller, the input component and six on-screen controls. What a test puts into Input stays in
// force over the following frames, so tests with several steps must release or clear one source
// before judging the next. The last test needs no truck: it checks that the chosen mobile scheme
// starts afresh with a new Runtime.
struct Inputs {
    float throttle = 0, brake = 0, steer = 0, handbrake = 0;
};

class CarInputs : public test::World {
  protected:
    // The wheel spans 80 to 320 on both axes, so it overlaps the left button (50 to 150) and the
    // right one (200 to 300). That works because no scheme shows both kinds of steering control at
    // once.
    CarInputs() {
        GameObject* truck = GameObject::create("truck");
        car = truck->addComponent<CarController>();
        input = truck->addComponent<CarInput>();
        // On-screen controls on the 1280 x 720 screen: pedals on the right, steering on the left.
        input->gasButton = button("gas", {1200, 100});
        input->brakeButton = button("brake", {1080, 100});
        input->handbrakeButton = button("handbrake", {1140, 250});
        input->leftButton = button("left", {100, 100});
        input->rightButton = button("right", {250, 100});
        input->steeringWheel = button("wheel", {200, 200}, {240, 240});
    }
    // With the anchor at {0, 0} the offset counts from the screen's corner, so a control's centre
    // uses the same coordinates as the touches and the mouse position in the tests.
    GameObject* button(const char* name, glm::vec2 centre, glm::vec2 size = {100, 100}) {
        GameObject* g = GameObject::create(name);
        auto* r = g->addComponent<RectLayout>();
        r->anchor = {0, 0};
        r->offset = centre;
        r->size = size;
        return g;
    }
    // Input values reach the controller during a frame, so one must run between setting them and
    // looking at the car.
    Inputs read() {
        frames(1);
        return {car->throttleInput, car->brakeInput, car->steerInput, car->handbrakeInput};
    }
    // The default phase is a finger resting on the screen, which counts as holding. Pass Ended to
    // lift it.
    static Touch touch(int finger, glm::vec2 at, TouchPhase phase = TouchPhase::Stationary) {
        Touch t;
        t.fingerId = finger;
        t.position = at;
        t.phase = phase;
        return t;
    }
    CarController* car;
    CarInput* input;
};

struct KeyCase {
    const char* name;
    // All of them are held down together during the one frame that is read.
    std::vector<KeyCode> keys;
    Inputs expected;
};

// The parameter comes in through WithParamInterface because the fixture already brings gtest's
// Test base; TestWithParam would add a second one.
class KeyboardCases : public CarInputs, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardCases, KeysSetTheInputs) {
    for (KeyCode k : GetParam().keys) Input::setKey(k, true);
    Inputs got = read();
    EXPECT_EQ(got.throttle, GetParam().expected.throttle);
    EXPECT_EQ(got.brake, GetParam().expected.brake);
    EXPECT_EQ(got.steer, GetParam().expected.steer);
    EXPECT_EQ(got.handbrake, GetParam().expected.handbrake);
}

// Opposite directions cancel even when one key is an arrow and the other a letter: -1 and 1 give
// 0. The names become part of the test names, so gtest needs them unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardCases,
    ::testing::Values(KeyCase{"None", {}, {0, 0, 0, 0}}, KeyCase{"W", {KeyCode::W}, {1, 0, 0, 0}},
                      KeyCase{"Up", {KeyCode::UpArrow}, {1, 0, 0, 0}},
                      KeyCase{"S", {KeyCode::S}, {0, 1, 0, 0}}, KeyCase{"A", {KeyCode::A}, {0, 0, -1, 0}},
                      KeyCase{"Right", {KeyCode::RightArrow}, {0, 0, 1, 0}},
                      KeyCase{"LeftAndRight", {KeyCode::LeftArrow, KeyCode::D}, {0, 0, 0, 0}},
                      KeyCase{"Space", {KeyCode::Space}, {0, 0, 0, 1}},
                      KeyCase{"WAndD", {KeyCode::W, KeyCode::D}, {1, 0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarInputs, GamepadAxesDriveAndTheStrongerSourceWins) {
    // Throttle and brake share one signed axis: -0.6 must come out as brake 0.6 with throttle 0.
    Input::setAxis(CarInput::kDriveAxis, -0.6f);
    Input::setAxis(CarInput::kSteerAxis, 0.4f);
    Input::setAxis(CarInput::kHandbrakeAxis, 0.5f);
    Inputs got = read();
    EXPECT_FLOAT_EQ(got.throttle, 0.0f);
    EXPECT_FLOAT_EQ(got.brake, 0.6f);
    EXPECT_FLOAT_EQ(got.steer, 0.4f);
    EXPECT_FLOAT_EQ(got.handbrake, 0.5f);
    Input::setKey(KeyCode::A, true);  // full lock the other way beats the stick
    // The key's -1 replaces the stick's 0.4. Adding the two would give -0.6.
    EXPECT_FLOAT_EQ(read().steer, -1.0f);
    Input::setAxis(CarInput::kSteerAxis, NAN);
    // The key has to go before the read, or its -1 would hide what the broken axis gives.
    Input::setKey(KeyCode::A, false);
    EXPECT_FLOAT_EQ(read().steer, 0.0f) << "a broken axis reads as centred";
}

TEST_F(CarInputs, TouchSchemeButtonsAreHeldByTouchesAndTheMouse) {
    MobileControllerSetting::set(MobileController::TouchScreen);
    Input::setTouches({touch(0, {1200, 100}), touch(1, {250, 100})});
    Inputs got = read();
    EXPECT_EQ(got.throttle, 1.0f);
    EXPECT_EQ(got.steer, 1.0f);
    // Finger 0 is still at the centre of the gas button, so only its phase can release the pedal.
    Input::setTouches({touch(0, {1200, 100}, TouchPhase::Ended), touch(1, {600, 400})});
    got = read();
    EXPECT_EQ(got.throttle, 0.0f) << "a lifted finger lets go";
    EXPECT_EQ(got.steer, 0.0f) << "a touch outside every button does nothing";
    // No fingers are left, so the mouse alone can press the button. Its position is the centre of
    // the left button.
    Input::setTouches({});
    Input::setMousePosition({100, 100});
    Input::setMouseButton(0, true);
    EXPECT_EQ(read().steer, -1.0f);
}

TEST_F(CarInputs, EachSchemeShowsOnlyItsSteeringControls) {
    struct Case {
        MobileController scheme;
        bool buttons, wheel;
    };
    for (Case c :
         {Case{MobileController::Gyro, false, false}, Case{MobileController::SteeringWheel, false, true},
          Case{MobileController::TouchScreen, true, false}}) {
        MobileControllerSetting::set(c.scheme);
        // The controls are switched during a frame, so the new scheme shows only after one has
        // run.
        frames(1);
        EXPECT_EQ(isActive("left"), c.buttons) << MobileControllerSetting::name(c.scheme);
        EXPECT_EQ(isActive("right"), c.buttons) << MobileControllerSetting::name(c.scheme);
        EXPECT_EQ(isActive("wheel"), c.wheel) << MobileControllerSetting::name(c.scheme);
        EXPECT_TRUE(isActive("gas"));
        EXPECT_TRUE(isActive("brake"));
    }
}

TEST_F(CarInputs, TiltSteersInTheGyroSchemeOnly) {
    Input::setAxis(CarInput::kTiltAxis, 0.25f);
    // The tilt is already set and stays the same across the switch, so the scheme alone explains
    // the different steering.
    MobileControllerSetting::set(MobileController::TouchScreen);
    EXPECT_FLOAT_EQ(read().steer, 0.0f);
    MobileControllerSetting::set(MobileController::Gyro);
    EXPECT_FLOAT_EQ(read().steer, 0.5f);
    Input::setAxis(CarInput::kTiltAxis, -0.9f);
    // A tilt of 0.25 gave 0.5, twice as much. At that rate -0.9 would give -1.8, so this checks
    // the limit at full lock.
    EXPECT_FLOAT_EQ(read().steer, -1.0f);
}

TEST_F(CarInputs, SteeringWheelFollowsTheFingerAndSpringsBack) {
    MobileControllerSetting::set(MobileController::SteeringWheel);
    glm::vec2 hub(200, 200);
    // Grab at the top of the wheel and turn a quarter clockwise, in steps.
    for (int deg = 90; deg >= 0; deg -= 15) {
        float a = glm::radians(static_cast<float>(deg));
        Input::setTouches({touch(3, hub + 100.0f * glm::vec2(std::cos(a), std::sin(a)), TouchPhase::Moved)});
        read();
    }
    EXPECT_NEAR(input->wheelAngle(), 90.0f, 0.01f);
    // Full lock is 270 degrees of wheel, so a quarter turn steers by a third.
    EXPECT_NEAR(car->steerInput, 90.0f / 270.0f, 1e-4f);
    // The finger may leave the wheel's rect and keeps holding it.
    Input::setTouches({touch(3, hub + glm::vec2(0, -400), TouchPhase::Moved)});
    read();
    // Straight below the hub is another quarter turn clockwise from the right-hand side: 90 + 90 =
    // 180.
    EXPECT_NEAR(input->wheelAngle(), 180.0f, 0.01f);
    Input::setTouches({});
    frames(12);  // 540 degrees a second back
    // Twelve frames are 0.2 s, which takes off 108 degrees and leaves 72.
    EXPECT_NEAR(input->wheelAngle(), 180.0f - 540.0f * 12.0f / 60.0f, 0.01f);
    seconds(0.3);
    // The remaining 72 degrees need about 0.13 s. The exact zero shows that the wheel stops at the
    // centre without swinging past it.
    EXPECT_EQ(input->wheelAngle(), 0.0f);
    EXPECT_EQ(car->steerInput, 0.0f);
}

TEST_F(CarInputs, DisablingTheInputLetsGoOfThePedals) {
    Input::setKey(KeyCode::W, true);
    read();
    ASSERT_EQ(car->throttleInput, 1.0f);
    input->setEnabled(false);
    // No frame has run since the component was disabled, so the release must happen within
    // setEnabled itself.
    EXPECT_EQ(car->throttleInput, 0.0f);
    // W is still down. An input component that kept running would press the throttle again in this
    // frame.
    read();
    EXPECT_EQ(car->throttleInput, 0.0f);
}

TEST(MobileControllerSettingTest, StartsAtTouchButtonsInEveryRuntime) {
    {
        // This runtime ends with the block, before the next one starts, so a scheme kept outside
        // the Runtime would show up as SteeringWheel below.
        Runtime rt;
        EXPECT_EQ(MobileControllerSetting::current(), MobileController::TouchScreen);
        MobileControllerSetting::set(MobileController::SteeringWheel);
        EXPECT_EQ(MobileControllerSetting::current(), MobileController::SteeringWheel);
    }
    Runtime fresh;
    EXPECT_EQ(MobileControllerSetting::current(), MobileController::TouchScreen);
}

}  // namespace
}  // namespace br
