/*
 * Lays out the driving controls and the walking stick in reference pixels at size 1, then
 * multiplies offsets and sizes by the player's touch size. The driving controls share one path: a
 * panel in the theme's fill, an outline, then an icon. Both steering schemes are built from the
 * same constants that give the height they reach, and the current scheme decides which stays
 * active. Opacity is set once, on the parent's layout.
 */
#include "scenes/touch_controls.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/theme.h"
#include "platform/ui/touch_settings.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/mobile_controller_setting.h"
#include "scenes/ui_helpers.h"

namespace br {
namespace {

// The offset runs from the anchor to the control's centre. Offset and size are both unscaled, so a
// control keeps its proportions and its relative distance from the corner at any touch size.
struct Control {
    const char* name;
    glm::vec2 anchor;
    glm::vec2 offset;
    glm::vec2 size;
    const char* icon;
    Color tint;
    bool round;
};

// The controls' look: the theme's light outline round a panel's image.
void outlined(GameObject* g, bool round) {
    const Theme& t = theme();
    auto* img = g->getComponent<Image>();
    img->round = round;
    img->outline = t.outline;
    img->outlineColor = t.controlOutline;
}

GameObject* control(GameObject* parent, const Control& c, float scale) {
    const Theme& t = theme();
    GameObject* g =
        ui::panel(c.name, parent, ui::at(c.anchor, c.offset * scale, c.size * scale), t.controlFill);
    outlined(g, c.round);
    // The icon is sized from the shorter side, so it fits a tall pedal too: gas, 120 x 170, gets
    // 120 * 0.62 = 74.4 at scale 1, the round wheel 240 * 0.78 = 187.2.
    const float side = std::min(c.size.x, c.size.y) * scale * (c.round ? 0.78f : 0.62f);
    ui::icon("Icon", g, ui::centred({0.0f, 0.0f}, {side, side}), c.icon, c.tint);
    return g;
}

constexpr glm::vec2 kLeft{0.0f, 0.0f}, kRight{1.0f, 0.0f};
// The steering of the two schemes that show any (reference pixels at size 1).
constexpr Control kLeftButton{"leftButton", kLeft, {90.0f, 100.0f}, {140.0f, 140.0f}, "arrow_left",
                              {1, 1, 1, 1}, true};
constexpr Control kRightButton{"rightButton", kLeft, {250.0f, 100.0f}, {140.0f, 140.0f}, "arrow",
                               {1, 1, 1, 1},  true};
// Covers the same corner as the two arrows (x 50 to 290 against 20 to 320), which works because at
// most one scheme's steering is active at a time.
constexpr Control kWheel{"steeringWheel", kLeft, {170.0f, 150.0f}, {240.0f, 240.0f}, "steering_wheel",
                         {1, 1, 1, 1},    true};

}  // namespace

float steeringControlsTop() {
    const float scale = touch::size();
    // Holds only for controls anchored at the bottom edge: the arrows reach 100 + 70 = 170 and the
    // wheel 150 + 120 = 270, or 405 at scale 1.5.
    auto top = [scale](const Control& c) { return (c.offset.y + 0.5f * c.size.y) * scale; };
    switch (MobileControllerSetting::current()) {
        case MobileController::TouchScreen:
            return top(kLeftButton);
        case MobileController::SteeringWheel:
            return top(kWheel);
        default:
            return 0.0f;
    }
}

WalkStick buildWalkStick(GameObject* parent) {
    const Theme& t = theme();
    const float scale = touch::size();
    if (auto* l = parent->getComponent<RectLayout>()) l->alpha = touch::opacity();
    const float side = 220.0f * scale;
    GameObject* stick = ui::panel(
        "moveStick", parent, ui::at(kLeft, {150.0f * scale, 150.0f * scale}, {side, side}), t.controlFill);
    outlined(stick, true);
    GameObject* thumb = ui::panel("Thumb", stick, ui::centred({0.0f, 0.0f}, {side * 0.42f, side * 0.42f}),
                                  Color{1, 1, 1, 0.55f});
    outlined(thumb, true);
    return {stick, thumb};
}

TouchControls buildTouchControls(GameObject* controls, CarInput* input, bool horn) {
    const float scale = touch::size();
    if (auto* l = controls->getComponent<RectLayout>()) l->alpha = touch::opacity();
    const Color white = Color::white();
    const Color go{0.62f, 1.0f, 0.62f, 1.0f}, stop{1.0f, 0.62f, 0.58f, 1.0f}, amber{1.0f, 0.82f, 0.35f, 1.0f};
    TouchControls c;
    c.gas =
        control(controls, {"gasButton", kRight, {-90.0f, 110.0f}, {120.0f, 170.0f}, "gas", go, false}, scale);
    c.brake = control(
        controls, {"brakeButton", kRight, {-235.0f, 85.0f}, {130.0f, 120.0f}, "brake", stop, false}, scale);
    c.handbrake = control(
        controls, {"handbrakeButton", kRight, {-235.0f, 215.0f}, {100.0f, 100.0f}, "handbrake", amber, true},
        scale);
    // The horn is not among the objects given to the car input below; a caller that asks for it
    // has to wire it from the returned struct.
    if (horn)
        c.horn = control(controls,
                         {"hornBtn", kRight, {-90.0f, 275.0f}, {100.0f, 100.0f}, "horn", white, true}, scale);
    c.left = control(controls, kLeftButton, scale);
    c.right = control(controls, kRightButton, scale);
    c.wheel = control(controls, kWheel, scale);
    const MobileController scheme = MobileControllerSetting::current();
    // Hidden steering objects still exist, so the input gets all of them and a change of scheme
    // needs no rebuild.
    c.left->setActive(scheme == MobileController::TouchScreen);
    c.right->setActive(scheme == MobileController::TouchScreen);
    c.wheel->setActive(scheme == MobileController::SteeringWheel);
    // A null input is allowed, as for a scene without a car: the controls are then built but not
    // connected.
    if (input) {
        input->gasButton = c.gas;
        input->brakeButton = c.brake;
        input->handbrakeButton = c.handbrake;
        input->leftButton = c.left;
        input->rightButton = c.right;
        input->steeringWheel = c.wheel;
    }
    return c;
}

}  // namespace br
