/*
 * Gives the engine sound an rpm each frame: taken from the controller until the finish line, then
 * decaying from its last value.
 */
#include "vehicle/car_sound_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/engine_sound.h"

namespace br {

void CarSoundSystem::start() { rpm = idle; }

float CarSoundSystem::engineRpmFor(float carRpm) const {
    const float wheel = std::isfinite(carRpm) ? std::fabs(carRpm) : 0.0f;
    // With the defaults 3.5 gives 3500, 0.2 gives 900 and 9 gives 7000. The inner max keeps
    // clamp's bounds in order when maxRPM is below idle.
    return std::clamp(wheel * accelerationSpeed, idle, std::max(idle, maxRPM));
}

void CarSoundSystem::update() {
    CarController* car = CControl.get();
    EngineSound* sound = RC.get();
    if (!car || !sound) return;
    if (car->garageMode) {
        sound->gameObject()->setActive(false);
        return;
    }
    if (en_) {
        rpm = engineRpmFor(car->carRpm());
        sound->engineRpm = rpm;
    } else {
        // The cap of 1 stops a long frame from taking the rpm below 0; a 0.02 s frame takes 7000
        // to 6860.
        const float dt = std::clamp(Runtime::current().time().deltaTime, 0.0f, 1.0f);
        sound->engineRpm -= sound->engineRpm * dt;
    }
}

}  // namespace br
