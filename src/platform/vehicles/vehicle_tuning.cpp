/*
 * Derives a vehicle's physical values from its three stats and writes them to a car.
 * vehiclePhysics() is pure arithmetic, while applyVehiclePhysics() changes the controller, body
 * and wheels, and can be called again with other values.
 */
#include "platform/vehicles/vehicle_tuning.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/wheel_controller.h"

namespace br {

VehiclePhysics vehiclePhysics(int speed, int handling, int acceleration) {
    auto stat = [](int v) { return static_cast<float>(std::clamp(v, 0, 100)); };
    VehiclePhysics p;
    // Stats of 50 each give 110 km/h, 2100 kg and 2100 x 60 = 126000 W. Mass has to be set before
    // power, brakes and springs, which scale with it.
    p.topSpeed = 60.0f + stat(speed);
    p.mass = 2600.0f - 10.0f * stat(handling);
    p.power = p.mass * (20.0f + 0.8f * stat(acceleration));
    p.grip = 0.9f + 0.003f * stat(handling);
    p.steerSpeed = 2.0f + 0.02f * stat(handling);
    p.brakeForce = 1.2f * p.mass * 9.81f;
    p.springForce = 0.625f * p.mass * 9.81f;
    return p;
}

void applyVehiclePhysics(CarController& car, const VehiclePhysics& p) {
    car.maxSpeed = p.topSpeed;
    car.steerSpeed = p.steerSpeed;
    car.maxBrakeForce = p.brakeForce;
    car.handbrakeForce = 0.6f * p.mass * 9.81f;
    car.drivetrain.engine.scaleToPower(p.power);
    car.tractionControl = p.tractionControl;
    car.antiRoll = p.antiRoll;
    if (Rigidbody* rb = car.body()) rb->setMass(p.mass);
    // Inactive wheels too: scenes apply the figures while they are being built, before anything is active.
    for (WheelController* w : car.gameObject()->getComponentsInChildren<WheelController>(true)) {
        // Skips wheels below this object that answer to another car controller, such as those of a
        // vehicle nested under it.
        if (w->car() != &car) continue;
        w->grip = p.grip;
        w->setSpringMaxForce(p.springForce);
    }
}

}  // namespace br
