#pragma once
// The wheel-physics package's car controller: it drives the Rigidbody on its object on the wheel
// controllers below it. Each physics step, before Bullet moves the bodies, every wheel casts a ray down
// from its hard point, reads the surface under it, and pushes the body with its spring, damper and
// anti-roll bar and with its tyre's slip-based friction; the engine and gearbox (drivetrain.h) turn the
// driven wheels, the brakes and the rolling resistance hold them back, and air drag slows the body.
//
// The vehicle stands on its wheels whenever its object is active. The drive inputs count only while the
// controller is enabled and not in garage mode: a disabled controller rolls freely in neutral, and one in
// garage mode holds its brakes (a vehicle on show).
//
// Pedals: throttle drives forward; brake slows a vehicle moving forward and, once it has (nearly)
// stopped, drives it backward in reverse gear; throttle while rolling backward brakes first. The
// handbrake locks the wheels marked for it. There is no ABS: a hard stop locks the wheels.

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicles/drivetrain.h"
#include "platform/vehicles/tyre.h"

namespace br {

class Rigidbody;
class WaterVolume;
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

    /// Engine and gearbox. The gear ratios are fitted to `maxSpeed` and `maxReverseSpeed` (see below).
    Drivetrain drivetrain;
    /// The tyres' friction curve (the grip itself is each wheel's `grip` times the surface's).
    TyreDesc tyre;
    /// A gear held instead of the automatic choice (-1 R, 0 N, 1..top); empty: automatic.
    std::optional<int> heldGear;

    /// Brake force, newtons in total over all wheels; `brakeBias` of it on the steered axle.
    float maxBrakeForce = 30000.0f;
    float brakeBias = 0.6f;
    /// Handbrake force, newtons in total over the wheels marked for it.
    float handbrakeForce = 16000.0f;
    /// Wheel angle at full lock, degrees.
    float maxSteerAngle = 35.0f;
    /// How fast the wheels follow the steering input, full locks per second.
    float steerSpeed = 3.0f;
    /// Top speeds, km/h: the top and reverse gears are fitted so that the engine reaches its limiter
    /// there (refitted whenever these change).
    float maxSpeed = 100.0f;
    float maxReverseSpeed = 25.0f;
    /// Drag coefficient times frontal area, m^2 (air drag = 0.6 x this x speed^2, newtons).
    float dragArea = 2.4f;
    /// How tightly the differential ties the two driven wheels of an axle together: 0 open, 1 locked.
    float differentialLock = 0.6f;
    /// Traction control: the slip ratio above which a driven wheel's drive is cut back (0: none, the
    /// wheels spin up freely under full throttle).
    float tractionControl = 0.0f;
    /// Anti-roll bar stiffness of each axle as a share of one wheel's spring rate.
    float antiRoll = 0.25f;

    /// Engine speed over 1000 (negative in reverse gear): the engine-sound drive scales it by 1000 back
    /// into an engine rpm.
    float carRpm() const { return carRpm_; }
    /// Engine speed, rpm.
    float engineRpm() const { return drivetrain.rpm(); }
    /// -1 reverse, 0 neutral, 1..top.
    int gear() const { return drivetrain.gear(); }
    /// Speed along the vehicle's forward axis, m/s (negative in reverse), from the physics pose.
    float forwardSpeed() const;
    /// The vehicle's body (the Rigidbody on this object), or null.
    Rigidbody* body() const;
    /// The wheels in use, in the order they were found below this object.
    std::vector<WheelController*> wheels() const;
    /// True while the vehicle stands on its wheels in the world (its object is active, its body in it).
    bool running() const { return running_; }
    /// Clears the wheels' spin and the drivetrain (after a reset that puts the vehicle back on its wheels).
    void resetMotion();
    /// Sets the vehicle rolling straight ahead at `metresPerSecond` (negative: backward): body velocity
    /// along its forward axis, no spin about any axis, and every wheel turning at that speed.
    void rollAt(float metresPerSecond);

    /// A wheel came or went: the vehicle is rebuilt at the next step.
    void wheelsChanged() { rebuild_ = true; }

    void awake() override;
    void onDestroy() override;

    void beforeStep(float dt) override;
    void afterStep(float dt) override;
    void bodyLeaving(Rigidbody& body) override;

  private:
    struct Pedals;
    void build();
    void drop();
    void fitGearing();
    Pedals readPedals(float dt, float forward);
    void simulate(Rigidbody& rb, float dt);
    /// The force (N, along and across the wheel) of a braked tyre's stuck contact patch, given the
    /// contact's slide over the ground (m/s), the corner's mass (kg), the grip (N) and what the brakes
    /// hold along the wheel (N); moves the patch's stored deflection.
    static glm::vec2 holdPatch(WheelController& w, glm::vec2 slide, float cornerMass, float grip,
                               float brakeHold, float dt);

    PhysicsWorld* world_ = nullptr;
    std::vector<Handle<WheelController>> wheels_;
    // The scene's water, found when the wheels are gathered: each step tells the wheels in it how deep.
    std::vector<Handle<WaterVolume>> water_;
    std::vector<int> partner_;  // the other wheel of each wheel's axle, or -1
    std::vector<Handle<WheelController>> restartedWheels_;
    float steer_ = 0.0f;
    float carRpm_ = 0.0f;
    float fittedSpeed_ = -1.0f, fittedReverse_ = -1.0f, fittedRadius_ = -1.0f;
    bool running_ = false;
    bool rebuild_ = false;
    bool warned_ = false;
};

}  // namespace br
