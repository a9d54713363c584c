// SDL events as the game sees them through Input, from events built by hand (no window needed).
#include "render/sdl_input.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/services/application.h"
#include "render/widget_layer.h"
#include "support/world.h"

namespace br {
namespace {

// Builds SDL events by hand and passes them to SdlInput, then reads the result from the static
// Input getters or from the count of clicks on one button. A press goes first to the widget layer:
// on a button it ends as a click, elsewhere it becomes mouse or touch state. Clicks come at once
// from the release event, while key, mouse and touch state shows only after apply(). Tests that
// look inside a frame call apply() themselves, and frame() then closes that frame.
class SdlInputMap : public test::World {
  protected:
    // The button covers x 540 to 740 and y 320 to 400. The layer hit-tests what its last collect()
    // found, so a test that adds widgets has to collect again.
    SdlInputMap() {
        auto* g = GameObject::create("PlayBtn");
        auto* l = g->addComponent<RectLayout>();
        l->size = {200, 80};  // centred on (640, 360)
        g->addComponent<Image>();
        g->addComponent<Button>()->addListener([this] { ++clicks; });
        layer.collect(screen);
    }
    // The size goes along with every event because positions depend on it: y is flipped, and
    // finger positions are fractions of the window.
    void send(const SDL_Event& e) { input.handle(e, screen); }
    void key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        send(e);
    }
    // Window coordinates: origin top-left.
    void mouse(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        send(e);
    }
    // SDL gives finger positions as fractions of the window with y running down, so (0.25, 0.5) is
    // pixel (320, 360) on this screen.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        send(e);
    }
    // One game frame with the events sent since the last one.
    void frame() {
        // The order matters: events are published, the game steps once and sees them, and only
        // then are the one-frame amounts such as drag and wheel dropped.
        input.apply(screen);
        frames(1);
        input.beginFrame();
    }

    glm::vec2 screen{1280, 720};
    WidgetLayer layer;
    // Must stay declared after the layer: members are initialised in declaration order, and this
    // one is built from it.
    SdlInput input{layer};
    int clicks = 0;
};

TEST_F(SdlInputMap, ArrowsAndWasdDriveSpaceIsHandbrakeEscapeIsBack) {
    key(SDL_SCANCODE_W, true);
    key(SDL_SCANCODE_LEFT, true);
    key(SDL_SCANCODE_SPACE, true);
    input.apply(screen);
    EXPECT_TRUE(Input::getKey(KeyCode::W));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -1.0f);
    frames(1);
    input.beginFrame();
    key(SDL_SCANCODE_D, true);  // left and right together cancel out
    // W goes up and Down goes down in the same frame, so Vertical swings from 1 straight to -1.
    // Left is still held from the frame before.
    key(SDL_SCANCODE_W, false);
    key(SDL_SCANCODE_DOWN, true);
    key(SDL_SCANCODE_ESCAPE, true);
    input.apply(screen);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), -1.0f);
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    EXPECT_TRUE(Input::getKeyUp(KeyCode::W));
}

TEST_F(SdlInputMap, KeyTappedWithinOneFrameIsSeenForOneFrame) {
    key(SDL_SCANCODE_ESCAPE, true);
    // Both events arrive before apply(), yet the press has to show first. The release is kept for
    // the next frame, where it appears with no new event sent.
    key(SDL_SCANCODE_ESCAPE, false);
    input.apply(screen);
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
    frames(1);
    input.beginFrame();
    input.apply(screen);
    EXPECT_FALSE(Input::getKey(KeyCode::Escape));
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Escape));
}

TEST_F(SdlInputMap, MouseOnAButtonClicksItAndNeverReachesTheScene) {
    mouse(640, 360, true);
    input.apply(screen);
    EXPECT_FALSE(Input::getMouseButton(0));
    // Released 10 px away but still inside the button, so it counts as a click, before any
    // apply().
    mouse(650, 370, false);
    EXPECT_EQ(clicks, 1);
    frame();

    mouse(100, 100, true);  // beside the button: the 3D scene's press
    input.apply(screen);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 620));  // origin bottom-left
    mouse(100, 100, false);
    frame();
    EXPECT_EQ(clicks, 1);
    input.apply(screen);
    EXPECT_FALSE(Input::getMouseButton(0));
}

TEST_F(SdlInputMap, PressesOnImagesOfNoButtonReachInputForTheOnScreenPedals) {
    auto* pedal = GameObject::create("gas");
    auto* l = pedal->addComponent<RectLayout>();
    l->anchor = {1, 0};
    l->offset = {-80, 80};
    l->size = {100, 100};  // centred on (1200, 80)
    pedal->addComponent<Image>()->color = Color::gray();
    // The pedal was made after the constructor's collect(), so the layer does not know it yet.
    layer.collect(screen);

    mouse(1200, 640, true);
    // The same spot by finger: 640 of 720 from the top is 80 from the bottom. Mouse and touch are
    // reported side by side.
    finger(SDL_FINGERDOWN, 4, 1200.0f / 1280.0f, 640.0f / 720.0f);
    input.apply(screen);
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(1200, 80));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_NEAR(Input::getTouch(0).position.x, 1200.0f, 1e-3f);
    EXPECT_NEAR(Input::getTouch(0).position.y, 80.0f, 1e-3f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SdlInputMap, MouseDragAndWheelSetTheGarageAxes) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 300;
    m.motion.y = 300;
    m.motion.xrel = 20;
    m.motion.yrel = -10;  // up on screen
    send(m);
    // Sent twice to show that motion adds up within a frame: 2 x 20 px gives 4.0 and 2 x -10 px
    // gives 2.0, a tenth per pixel with y turned to point up.
    send(m);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 1;
    w.wheel.preciseY = 1.0f;
    send(w);
    input.apply(screen);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 4.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), 2.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.1f);
    frame();
    input.apply(screen);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.0f);
    // The drag amounts are used up, but the pointer's last position is still known.
    ASSERT_NE(input.mousePosition(), nullptr);
}

TEST_F(SdlInputMap, FingersBecomeTouchesWithPhasesUnlessTheyPressAButton) {
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f);  // on the button
    input.apply(screen);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, glm::vec2(320, 360));
    frame();

    finger(SDL_FINGERMOTION, 7, 0.3f, 0.4f);
    input.apply(screen);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    // 0.05 of 1280 is 64 px to the right; 0.1 of 720 is 72 px, positive because the finger moved
    // up.
    EXPECT_NEAR(Input::getTouch(0).deltaPosition.x, 64.0f, 1e-3f);
    EXPECT_NEAR(Input::getTouch(0).deltaPosition.y, 72.0f, 1e-3f);
    frame();
    input.apply(screen);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);

    // Finger 8 has been held by the button for several frames without ever counting as a touch;
    // its release still clicks.
    finger(SDL_FINGERUP, 8, 0.5f, 0.5f);
    EXPECT_EQ(clicks, 1);
    finger(SDL_FINGERUP, 7, 0.3f, 0.4f);
    input.apply(screen);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    frame();
    input.apply(screen);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputMap, TapWithinOneFrameBeginsAndThenEnds) {
    finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f);
    finger(SDL_FINGERUP, 1, 0.1f, 0.1f);
    input.apply(screen);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    frame();
    input.apply(screen);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
}

// A virtual game controller (SDL's own, no hardware): its events go through SDL as a real pad's would.
TEST_F(SdlInputMap, GameControllerSteersDrivesBrakesAndGoesBack) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    auto pump = [&] {
        // Values set on a virtual pad turn into events only when SDL updates its joysticks, so
        // each change needs a pump before apply().
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) send(e);
    };
    pump();  // the controller arrives
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    pump();
    input.apply(screen);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Handbrake"), 1.0f);
    EXPECT_TRUE(Input::getKey(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::getKey(KeyCode::UpArrow));
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));

    // 3000 of 32767 is about 0.09 of full travel, which must read as exactly 0.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 0);
    pump();
    frame();
    input.apply(screen);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), -1.0f);
    EXPECT_TRUE(Input::getKey(KeyCode::DownArrow));
    EXPECT_FALSE(Input::getKey(KeyCode::Escape));

    SDL_JoystickClose(stick);
    // Detached with the left trigger still fully pulled, so DownArrow would stay down if the pad's
    // state outlived it.
    SDL_JoystickDetachVirtual(index);
    pump();  // the controller leaves: nothing of it stays held
    input.apply(screen);
    EXPECT_FALSE(Input::getKey(KeyCode::DownArrow));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_Quit();
}

TEST_F(SdlInputMap, MinimisedWindowStandsTheGameUntilItShowsAgainFocusLossAloneDoesNot) {
    auto window = [this](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        send(e);
    };
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(Application::hasFocus());

    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_HIDDEN);  // the same absence, counted once
    EXPECT_FALSE(Application::hasFocus());
    const double before = Time::time();
    frame();
    frame();
    // Exact equality is meant: time stands still while minimised, not merely slows.
    EXPECT_EQ(Time::time(), before);

    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_SHOWN);
    EXPECT_TRUE(Application::hasFocus());
    frame();
    EXPECT_GT(Time::time(), before);

    // A second absence shows that RESTORED and SHOWN together counted as one return; a surplus
    // left over would keep the focus here.
    window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(Application::hasFocus());
}

}  // namespace
}  // namespace br
