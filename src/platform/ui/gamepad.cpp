/*
 * Holds the gamepad settings and one waiting rumble request for each runtime, shared by game code
 * and the window. A strength of 0 means no request waits, so rumble refuses values that are not
 * above 0. The setters ignore non-finite input and clamp the rest.
 */
#include "platform/ui/gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"

namespace br {
namespace {

struct GamepadState {
    float rumbleStrength = 0.0f;
    float rumbleSeconds = 0.0f;
    float deadZone = 0.2f;
    float sensitivity = 1.0f;
    int connected = 0;
};

GamepadState& st() { return Runtime::current().local<GamepadState>(); }

}  // namespace

void Gamepad::rumble(float strength, float seconds) {
    if (!std::isfinite(strength) || !std::isfinite(seconds) || strength <= 0.0f || seconds <= 0.0f) return;
    GamepadState& s = st();
    strength = std::min(strength, 1.0f);
    // An equally strong request passes and replaces the waiting duration, even with a shorter one.
    if (strength < s.rumbleStrength) return;
    s.rumbleStrength = strength;
    s.rumbleSeconds = std::min(seconds, 2.0f);
}

bool Gamepad::takeRumble(float& strength, float& seconds) {
    GamepadState& s = st();
    if (s.rumbleStrength <= 0.0f) return false;
    strength = s.rumbleStrength;
    seconds = s.rumbleSeconds;
    s.rumbleStrength = s.rumbleSeconds = 0.0f;
    return true;
}

float Gamepad::deadZone() { return st().deadZone; }

void Gamepad::setDeadZone(float share) {
    if (std::isfinite(share)) st().deadZone = std::clamp(share, 0.0f, 0.9f);
}

float Gamepad::steerSensitivity() { return st().sensitivity; }

void Gamepad::setSteerSensitivity(float sensitivity) {
    if (std::isfinite(sensitivity)) st().sensitivity = std::clamp(sensitivity, 0.5f, 2.0f);
}

float Gamepad::shapeSteering(float axis) {
    if (!std::isfinite(axis)) return 0.0f;
    axis = std::clamp(axis, -1.0f, 1.0f);
    // With sensitivity 2, -0.25 becomes 0.25 to the power 0.5, so -0.5; with 0.5 it becomes
    // -0.0625. The setter's lower limit keeps the divisor above zero.
    const float shaped = std::pow(std::abs(axis), 1.0f / st().sensitivity);
    return axis < 0.0f ? -shaped : shaped;
}

int Gamepad::connected() { return st().connected; }

void Gamepad::setConnected(int count) { st().connected = std::max(0, count); }

}  // namespace br
