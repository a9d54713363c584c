#pragma once
// The wheel-physics package's car controller: it turns the Rigidbody on its object and the wheel
// controllers below it into a Bullet raycast vehicle, and drives it from four inputs each step. The
// vehicle is updated just before each Bullet step (wheel rays, suspension, tyre forces).
//
// The vehicle stands on its wheels whenever its object is active. The drive inputs count only while the
// controller is enabled and not in garage mode: a disabled controller rolls freely, and one in garage mode
// holds its brakes (a vehicle on show).
//
// Pedals: throttle drives forward; brake slows a vehicle moving forward and, once it has (nearly)
// stopped, drives it backward; throttle while rolling backward brakes first. The handbrake locks the
// wheels marked for it.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

class btRaycastVehicle;
class btVehicleRaycaster;

namespace br {

class Rigidbody;
class WheelController;

class CarController : public Component, public PhysicsDependent {
  public:
    CarController();
    ~CarController() override;

    // Inputs, read every step; set by the car input or by game code. Clamped when read.
    float throttleInput = 0.0f;   // 0..1
    float brakeInput = 0.0f;      // 0..1
    float steerInput = 0.0f;      // -1 (left) .. 1 (right)
    float handbrakeInput = 0.0f;  // 0..1

    /// The vehicle is on show in the garage: no drive input, brakes held.
    bool garageMode = false;

    /// Drive force at the driven wheels, newtons in total.
    float maxMotorForce = 9000.0f;
    /// Brake force, newtons in total over all wheels.
    float maxBrakeForce = 14000.0f;
    /// Handbrake force, newtons in total over the wheels marked for it.
    float handbrakeForce = 9000.0f;
    /// Wheel angle at full lock, degrees.
    float maxSteerAngle = 35.0f;
    /// How fast the wheels follow the steering input, full locks per second.
    float steerSpeed = 3.0f;
    /// Top speeds, km/h: the drive force fades out over the last 5 km/h.
    float maxSpeed = 100.0f;
    float maxReverseSpeed = 25.0f;
    /// Rolling resistance while no pedal is pressed, newtons in total.
    float rollingResistance = 300.0f;

    /// Wheel rpm value: the mean spin of the driven wheels in revolutions per second (negative in
    /// reverse). The engine-sound drive scales it by 1000 into an engine rpm.
    float carRpm() const { return carRpm_; }
    /// Speed along the vehicle's forward axis, m/s (negative in reverse).
    float forwardSpeed() const;
    /// The vehicle's body (the Rigidbody on this object), or null.
    Rigidbody* body() const;
    /// The wheels in use, in the order they were found below this object.
    std::vector<WheelController*> wheels() const;
    /// True while the raycast vehicle exists (its object is active and its body in the world).
    bool running() const { return vehicle_ != nullptr; }

    /// A wheel came or went: the vehicle is rebuilt at the next step.
    void wheelsChanged() { rebuild_ = true; }

    void awake() override;
    void onDestroy() override;

    void beforeStep(float dt) override;
    void afterStep(float dt) override;
    void bodyLeaving(Rigidbody& body) override;

  private:
    void build(Rigidbody& body);
    void drop();
    void applySettings(WheelController& w, int index, float chassisMass);
    void applyControls(float dt);

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    std::vector<Handle<WheelController>> wheels_;
    std::vector<Handle<WheelController>> restartedWheels_;
    float steer_ = 0.0f;
    float carRpm_ = 0.0f;
    bool rebuild_ = false;
    bool warned_ = false;
};

}  // namespace br
