/*
 * Turns the car controller's state and the camera's distance into what the eye sees of a vehicle.
 * Lamps and far details keep their last state and touch materials or objects when it changes;
 * start() paints once so the lamps match that state from the beginning. The exhaust rate is set
 * anew on each update.
 */
#include "platform/vehicles/vehicle_lights.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_emitter.h"
#include "platform/vehicles/car_controller.h"

namespace br {

void VehicleLights::start() { paint(); }

void VehicleLights::update() {
    const CarController* car = getComponent<CarController>();
    if (!car) return;
    const float v = car->forwardSpeed();
    const bool driving = car->enabled() && !car->garageMode;
    // The pedal brakes while rolling forward (at a standstill it backs up); the throttle brakes while
    // rolling back.
    const bool wasBraking = braking_, wasReversing = reversing_;
    // Speeds within 0.3 m/s of rest count as standing: there the pedals light nothing, but the
    // handbrake still does.
    braking_ = driving && ((car->brakeInput > 0.05f && v > 0.3f) ||
                           (car->throttleInput > 0.05f && v < -0.3f) || car->handbrakeInput > 0.05f);
    reversing_ = driving && car->gear() < 0;
    if (braking_ != wasBraking || reversing_ != wasReversing) paint();
}

void VehicleLights::paint() {
    for (const auto& m : brakeLamps)
        if (m) m->setColor(braking_ ? brakeOn : brakeOff);
    for (const auto& m : reverseLamps)
        if (m) m->setColor(reversing_ ? reverseOn : reverseOff);
}

void VehicleLod::lateUpdate() {
    const Camera* cam = Camera::main();
    if (!cam) return;
    const bool far = glm::distance(cam->transform().position(), transform().position()) > farDistance;
    // Acts on a crossing only, so a detail added while the vehicle is already far stays visible
    // until the next one.
    if (far == far_) return;
    far_ = far;
    for (const Handle<GameObject>& h : details)
        if (GameObject* g = h.get()) g->setActive(!far);
}

void ExhaustPuffs::update() {
    ParticleEmitter* e = emitter.get();
    const CarController* car = getComponent<CarController>();
    if (!e || !car) return;
    const bool running = car->enabled() && !car->garageMode;
    const float throttle = running ? std::clamp(car->throttleInput, 0.0f, 1.0f) : 0.0f;
    const float revs =
        std::clamp(car->engineRpm() / std::max(1.0f, car->drivetrain.engine.redlineRpm), 0.0f, 1.0f);
    // Full throttle at half the redline gives 2 + 28 x 1 x (0.4 + 0.3) = 21.6 puffs per second; a
    // stopped engine gives none.
    e->rate = running ? idleRate + (fullRate - idleRate) * throttle * (0.4f + 0.6f * revs) : 0.0f;
}

}  // namespace br
