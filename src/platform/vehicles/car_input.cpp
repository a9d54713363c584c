/*
 * Once a frame this collects throttle, brake, steering and handbrake from keys, axes and on-screen
 * controls into local values, merges them, and writes them to the CarController on the same
 * object. Steering takes one extra source, chosen by the current mobile scheme. Between frames it
 * remembers which scheme's objects are shown and, for the on-screen wheel, who grips it, the
 * pointer's last angle and how far it is turned. That wheel state moves on only when update()
 * calls steeringWheelInput().
 */
#include "platform/vehicles/car_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/gamepad.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"

namespace br {
namespace {

// A finger that rests without moving still counts as down; only lifting or cancelling ends it.
bool down(TouchPhase p) { return p != TouchPhase::Ended && p != TouchPhase::Canceled; }

/// The value of larger magnitude.
float stronger(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }

// The finite check has to come before the clamp, because std::clamp lets NaN through and it would
// spread into the car's inputs. A bad reading counts as a centred axis.
float axis(const char* name) {
    float v = Input::getAxis(name);
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// Null stands for "cannot be touched": no object, an inactive one, or one without a RectLayout.
// Callers treat all three alike.
const RectLayout* liveRect(const Handle<GameObject>& h) {
    GameObject* g = h.get();
    if (!g || !g->activeInHierarchy()) return nullptr;
    return g->getComponent<RectLayout>();
}

/// Signed degrees from `from` to `to`, in -180..180.
float angleDelta(float from, float to) { return std::fmod(to - from + 540.0f, 360.0f) - 180.0f; }

}  // namespace

// This only warns. update() looks the controller up again each frame, so one added later still
// works.
void CarInput::start() {
    if (!getComponent<CarController>())
        Log::warning("car input on " + gameObject()->name() + " has no car controller on its object");
}

// The rect is worked out afresh on each call, so it follows changes of screen size. Any one of
// several touches is enough, which lets gas and steering be held together.
bool CarInput::held(const Handle<GameObject>& button) const {
    const RectLayout* r = liveRect(button);
    if (!r) return false;
    RectLayout::Rect rect = r->screenRect(Input::screenSize());
    for (const Touch& t : Input::touches())
        if (down(t.phase) && rect.contains(t.position)) return true;
    return Input::getMouseButton(0) && rect.contains(Input::mousePosition());
}

float CarInput::steeringWheelInput() {
    const RectLayout* r = liveRect(steeringWheel);
    bool holding = false;
    if (!r) {
        // Without a usable rect the grip is dropped, and the wheel springs back below.
        wheelFinger_ = -2;
    } else {
        RectLayout::Rect rect = r->screenRect(Input::screenSize());
        glm::vec2 at(0.0f);
        // The pointer that holds the wheel keeps it wherever it goes; a new one must come down on it.
        for (const Touch& t : Input::touches())
            if (down(t.phase) &&
                (t.fingerId == wheelFinger_ || (wheelFinger_ == -2 && rect.contains(t.position)))) {
                // A new grip has no earlier angle to compare with. Without this the wheel would
                // jump by the difference between the old pointer's angle and the new one's.
                if (wheelFinger_ != t.fingerId) haveLastAngle_ = false;
                wheelFinger_ = t.fingerId;
                at = t.position;
                holding = true;
                break;
            }
        // The mouse is tried only when no touch holds the wheel, and it cannot take over a grip
        // that still carries a finger's id.
        if (!holding && Input::getMouseButton(0) &&
            (wheelFinger_ == -1 || (wheelFinger_ == -2 && rect.contains(Input::mousePosition())))) {
            if (wheelFinger_ != -1) haveLastAngle_ = false;
            wheelFinger_ = -1;
            at = Input::mousePosition();
            holding = true;
        }
        if (!holding) wheelFinger_ = -2;
        glm::vec2 d = at - rect.center();
        // Right at the hub the angle means nothing.
        if (holding && glm::length(d) >= 1.0f) {
            // Only the change of angle turns the wheel, so it can go beyond half a turn. From 170
            // to -170 degrees, angleDelta gives fmod(200, 360) - 180 = 20 rather than -340, and
            // wheelAngle_ drops by 20.
            float a = glm::degrees(std::atan2(d.y, d.x));
            // Screen y points up, so turning clockwise lowers the angle.
            if (haveLastAngle_)
                wheelAngle_ =
                    std::clamp(wheelAngle_ - angleDelta(wheelLastAngle_, a), -wheelMaxAngle, wheelMaxAngle);
            wheelLastAngle_ = a;
            haveLastAngle_ = true;
        }
    }
    if (!holding) {
        // At 540 degrees per second and a 0.02 s frame the step is 10.8 degrees. A wheel at 5
        // degrees stops at 0 instead of swinging past it. A negative speed counts as 0 and leaves
        // the wheel where it is.
        float step = std::max(0.0f, wheelReturnSpeed) * Time::deltaTime();
        wheelAngle_ =
            wheelAngle_ > 0.0f ? std::max(0.0f, wheelAngle_ - step) : std::min(0.0f, wheelAngle_ + step);
    }
    if (GameObject* g = steeringWheel.get()) g->transform().setLocalEulerAngles({0.0f, 0.0f, -wheelAngle_});
    // Turned 135 of 270 degrees gives 0.5. The test avoids dividing by a zero maximum.
    return wheelMaxAngle > 0.0f ? wheelAngle_ / wheelMaxAngle : 0.0f;
}

void CarInput::showScheme(MobileController scheme) {
    auto show = [](const Handle<GameObject>& h, bool on) {
        if (GameObject* g = h.get()) g->setActive(on);
    };
    show(leftButton, scheme == MobileController::TouchScreen);
    show(rightButton, scheme == MobileController::TouchScreen);
    show(steeringWheel, scheme == MobileController::SteeringWheel);
    shown_ = scheme;
    // shown_ starts out as a real scheme, so this flag is what makes the first update() apply the
    // visibility even when the setting equals that default.
    schemeShown_ = true;
}

void CarInput::update() {
    CarController* car = getComponent<CarController>();
    if (!car) return;
    MobileController scheme = MobileControllerSetting::current();
    if (!schemeShown_ || scheme != shown_) showScheme(scheme);

    auto key = [](KeyCode a, KeyCode b) { return Input::getKey(a) || Input::getKey(b); };
    float throttle = key(KeyCode::W, KeyCode::UpArrow) ? 1.0f : 0.0f;
    float brake = key(KeyCode::S, KeyCode::DownArrow) ? 1.0f : 0.0f;
    // Opposite keys held together cancel to 0.
    float steer = (key(KeyCode::D, KeyCode::RightArrow) ? 1.0f : 0.0f) -
                  (key(KeyCode::A, KeyCode::LeftArrow) ? 1.0f : 0.0f);
    float hand = Input::getKey(KeyCode::Space) ? 1.0f : 0.0f;

    // One axis serves both pedals: at -0.7 the throttle stays at 0 and the brake becomes 0.7.
    float drive = axis(kDriveAxis);
    throttle = std::max(throttle, drive);
    brake = std::max(brake, -drive);
    // On equal magnitudes stronger() keeps its first argument, so a full key press beats a full
    // opposite stick.
    steer = stronger(steer, Gamepad::shapeSteering(axis(kSteerAxis)));
    hand = std::max(hand, axis(kHandbrakeAxis));

    if (held(gasButton)) throttle = 1.0f;
    if (held(brakeButton)) brake = 1.0f;
    if (held(handbrakeButton)) hand = 1.0f;
    switch (scheme) {
        case MobileController::TouchScreen:
            steer = stronger(steer, (held(rightButton) ? 1.0f : 0.0f) - (held(leftButton) ? 1.0f : 0.0f));
            break;
        case MobileController::Gyro:
            // With a sensitivity of 2, a tilt of 0.3 steers 0.6, and anything from 0.5 up is full
            // lock.
            steer = stronger(steer, std::clamp(axis(kTiltAxis) * tiltSensitivity, -1.0f, 1.0f));
            break;
        case MobileController::SteeringWheel:
            // Call this just once a frame: besides reading the wheel it moves the spring return on
            // by one deltaTime.
            steer = stronger(steer, steeringWheelInput());
            break;
    }
    // Outside its scheme the wheel is centred and let go, so coming back to it starts straight and
    // with a fresh grip.
    if (scheme != MobileController::SteeringWheel) {
        wheelAngle_ = 0.0f;
        wheelFinger_ = -2;
    }
    car->throttleInput = throttle;
    car->brakeInput = brake;
    car->steerInput = steer;
    car->handbrakeInput = hand;
}

void CarInput::onDisable() {
    // Let go of the pedals, rather than leave the last ones held.
    if (CarController* car = getComponent<CarController>()) {
        // The controller's fields keep their last values, and a disabled component gets no
        // update() to overwrite them.
        car->throttleInput = car->brakeInput = car->steerInput = car->handbrakeInput = 0.0f;
    }
    wheelFinger_ = -2;
}

}  // namespace br
