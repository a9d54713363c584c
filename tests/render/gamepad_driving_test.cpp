// A gamepad end to end through SDL's virtual joystick: plugged in, it drives a truck with the stick and
// the triggers; unplugged, nothing stays held; plugged in again, it drives again. A hit rumbles the pad,
// and the dead zone and steering sensitivity settings shape the stick.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/physics/collider.h"
#include "platform/ui/gamepad.h"
#include "platform/ui/input.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/vehicle_builder.h"
#include "render/sdl_input.h"
#include "render/widget_layer.h"
#include "support/world.h"

namespace br {
namespace {

// Drives a simulated truck from a joystick that exists only in software. The fixture builds a
// ground slab and a player truck. Axis values set on the virtual stick enter SDL's event queue
// when pump() runs, pass through SdlInput::handle, and act on the truck after drive() calls apply
// ahead of the game frame. The tests read the result from CarController, while rumble travels the
// other way, into a callback that fills the fixture's log.
struct RumbleLog {
    int calls = 0;
    Uint16 low = 0;
};

int SDLCALL recordRumble(void* user, Uint16 low, Uint16 /*high*/) {
    auto* log = static_cast<RumbleLog*>(user);
    ++log->calls;
    log->low = low;
    return 0;
}

class GamepadDriving : public test::World {
  protected:
    // The slab is 1 thick and centred at y = -0.5, so its top lies at y = 0. Failures use EXPECT
    // because gtest's ASSERT returns from the function, which a constructor does not allow.
    GamepadDriving() {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        GameObject* g = GameObject::create("ground");
        g->transform().setPosition({0.0f, -0.5f, 0.0f});
        g->addComponent<BoxCollider>()->setSize({300.0f, 1.0f, 300.0f});
        SimpleVehicleDesc model;
        model.playerInput = true;
        car = buildSimpleVehicle(model, {0.0f, restingHeight(model, 0.0f), 0.0f})
                  ->getComponent<CarController>();
        seconds(0.5);
    }
    // The handle is closed before its device is detached, and the last pump() delivers the removal
    // while SDL and input still exist. After unplug() both guards are false, so nothing is
    // released twice.
    ~GamepadDriving() override {
        if (stick) SDL_JoystickClose(stick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        pump();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_Quit();
    }
    void plugIn() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test pad";
        // SDL hands this pointer back to recordRumble as user, so the log has to outlive the
        // attached device; as a fixture member it does.
        d.userdata = &rumble;
        d.Rumble = recordRumble;
        index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(index);
        ASSERT_NE(stick, nullptr);
        pump();
    }
    void unplug() {
        SDL_JoystickClose(stick);
        stick = nullptr;
        SDL_JoystickDetachVirtual(index);
        index = -1;
        pump();
    }
    void pump() {
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.handle(e, screen);
    }
    // SDL only stores the value here; it takes effect at the next SDL_JoystickUpdate, which pump()
    // calls.
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(stick, a, v); }
    // Game frames with the pad read before each, as the window does.
    void drive(double s) {
        // The frame count is cut to a whole number: 0.1 s runs 6 frames, and anything under 1/60 s
        // runs none.
        for (int i = 0, n = static_cast<int>(s * 60.0); i < n; ++i) {
            pump();
            input.apply(screen);
            frames(1);
            input.beginFrame();
        }
    }

    glm::vec2 screen{1280, 720};
    WidgetLayer layer;
    SdlInput input{layer};
    CarController* car = nullptr;
    SDL_Joystick* stick = nullptr;
    // -1 here and a null stick mean that no pad is attached; the destructor relies on both.
    int index = -1;
    RumbleLog rumble;
};

TEST_F(GamepadDriving, PlugDriveUnplugPlugAgain) {
    plugIn();
    EXPECT_EQ(Gamepad::connected(), 0) << "counted when the window reads the pads";
    drive(0.1);
    EXPECT_EQ(Gamepad::connected(), 1);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    drive(2.0);
    EXPECT_GT(car->forwardSpeed(), 3.0f) << "the right trigger drives";
    EXPECT_GT(car->steerInput, 0.99f) << "the stick steers right";
    EXPECT_GT(car->transform().position().x, 0.5f);

    // The trigger and stick are still at full travel when the pad goes, so the zeros below can
    // only come from handling its removal.
    unplug();
    drive(0.1);
    EXPECT_EQ(Gamepad::connected(), 0);
    EXPECT_EQ(car->throttleInput, 0.0f) << "nothing stays held";
    EXPECT_EQ(car->steerInput, 0.0f);

    plugIn();
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);  // brake, then reverse
    drive(3.0);
    EXPECT_EQ(Gamepad::connected(), 1);
    EXPECT_GT(car->brakeInput, 0.99f);
    EXPECT_LT(car->forwardSpeed(), -0.5f) << "the left trigger brakes and backs up";
}

TEST_F(GamepadDriving, AHitRumblesThePad) {
    plugIn();
    GameObject* wall = GameObject::create("wall");
    wall->transform().setPosition({0.0f, 1.5f, 14.0f});
    wall->addComponent<BoxCollider>()->setSize({10.0f, 3.0f, 1.0f});
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // One frame per pass, so the loop ends on the frame of the first rumble, or gives up after 480
    // frames (8 s). The wall's near face is at z = 13.5.
    for (int i = 0; i < 8 * 60 && rumble.calls == 0; ++i) drive(1.0 / 60.0);
    ASSERT_GT(rumble.calls, 0) << "the hit reached the pad";
    EXPECT_GT(rumble.low, 0x3000);
}

// The expected values follow from raw / 32767. With dead zone 0.2, 19660 is 0.6 of travel and
// gives (0.6 - 0.2) / (1 - 0.2) = 0.5. Sensitivity then acts as the power 1 / sensitivity with the
// sign kept.
struct ShapeCase {
    const char* name;
    float deadZone, sensitivity;
    Sint16 raw;
    float expected;
};

class StickShape : public GamepadDriving, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(StickShape, DeadZoneAndSensitivityShapeTheSteering) {
    Gamepad::setDeadZone(GetParam().deadZone);
    Gamepad::setSteerSensitivity(GetParam().sensitivity);
    plugIn();
    axis(SDL_CONTROLLER_AXIS_LEFTX, GetParam().raw);
    drive(2.0 / 60.0);
    EXPECT_NEAR(car->steerInput, GetParam().expected, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StickShape,
    ::testing::Values(ShapeCase{"InsideTheDeadZone", 0.2f, 1.0f, 6000, 0.0f},
                      ShapeCase{"PastItRescaled", 0.2f, 1.0f, 19660, 0.5f},  // 0.6 of travel
                      ShapeCase{"SmallerDeadZone", 0.0f, 1.0f, 6553, 0.2f},
                      ShapeCase{"QuickSteering", 0.0f, 2.0f, 8192, 0.5f},         // sqrt(0.25)
                      ShapeCase{"GentleSteering", 0.0f, 0.5f, -16000, -0.2384f},  // -(0.488^2)
                      ShapeCase{"FullTravel", 0.3f, 0.5f, 32767, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace br
