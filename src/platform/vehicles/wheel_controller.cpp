/*
 * Holds a wheel's settings and reports its contact state, leaving the driving to the car
 * controller found on or above it. Setters check a value first and keep the old one if it is bad.
 * Enabling or disabling a wheel tells the controller that its set of wheels changed.
 */
#include "platform/vehicles/wheel_controller.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/vehicles/car_controller.h"

namespace br {

void WheelRecord::resetSettings(const WheelController& controller) {
    tireRadius = controller.radius();
    rimOffset = controller.rimOffset();
    // The inertia of a solid disc, so the mass and the new radius must be set first: 20 kg at 0.4
    // m gives 1.6 kg m².
    inertia = 0.5f * mass * tireRadius * tireRadius;
}

WheelController::WheelController() { wheel.resetSettings(*this); }

WheelController::~WheelController() = default;

// NaN and infinity fail for every need; zero passes for Finite and NonNegative. A refusal is
// logged with the wheel's name, or "?" while it has no game object.
bool WheelController::valid(float v, const char* what, Need need) {
    bool ok =
        std::isfinite(v) && (need == Need::Finite || v > 0.0f || (need == Need::NonNegative && v == 0.0f));
    if (ok) return true;
    const char* rule = need == Need::Positive ? " > 0" : need == Need::NonNegative ? " >= 0" : "";
    Log::error("wheel " + (gameObject() ? gameObject()->name() : std::string("?")) + ": " + what +
               " must be finite" + (*rule ? std::string(" and") + rule : std::string()) +
               "; kept the previous value");
    return false;
}

void WheelController::setRadius(float metres) {
    // An unchanged radius returns early, so setting it repeatedly does not ask for a restart each
    // time.
    if (!valid(metres, "radius", Need::Positive) || metres == radius_) return;
    radius_ = metres;
    restart();
}

void WheelController::setRimOffset(float metres) {
    if (valid(metres, "rim offset", Need::Finite)) rimOffset_ = metres;
}

void WheelController::setSpringLength(float metres) {
    if (valid(metres, "spring length", Need::Positive)) springLength_ = metres;
}

void WheelController::setSpringMaxForce(float newtons) {
    if (valid(newtons, "spring force", Need::Positive)) springMaxForce_ = newtons;
}

void WheelController::setDamperRate(float rate) {
    if (valid(rate, "damper rate", Need::NonNegative)) damperRate_ = rate;
}

// Only leaves a request; nothing is rebuilt within this call.
void WheelController::restart() { restartPending_ = true; }

float WheelController::rpm() const { return angularVelocity_ * 60.0f / (2.0f * 3.14159265f); }

WheelContact WheelController::contact() const {
    WheelContact c;
    c.grounded = grounded_;
    c.surface = surface_;
    c.record = &surfaceOf(surface_);
    c.slipRatio = slipRatio_;
    c.slipAngle = slipAngle_;
    c.groundSpeed = groundSpeed_;
    // Combines slip along and across the wheel: a tread at 12 m/s over ground passing at 9, with 4
    // m/s sideways, slides at hypot(3, 4) = 5 m/s. Off the ground it is 0.
    c.slideSpeed = grounded_ ? std::hypot(angularVelocity_ * radius_ - groundSpeed_, sideSpeed_) : 0.0f;
    c.load = load_;
    c.point = contactPoint_;
    c.normal = normal_;
    c.waterDepth = waterDepth_;
    c.inWater = waterDepth_ > 0.0f;
    return c;
}

// Looked up on each call rather than stored, so it follows a wheel moved to another parent.
CarController* WheelController::car() const {
    return gameObject() ? gameObject()->getComponentInParent<CarController>() : nullptr;
}

void WheelController::start() {
    if (!car())
        Log::warning("wheel " + gameObject()->name() +
                     " has no car controller on it or above it; it does nothing");
}

void WheelController::onEnable() {
    if (CarController* c = car()) c->wheelsChanged();
}

void WheelController::onDisable() {
    // Cleared first, so the controller never finds a disabled wheel still marked as grounded.
    grounded_ = false;
    if (CarController* c = car()) c->wheelsChanged();
}

}  // namespace br
