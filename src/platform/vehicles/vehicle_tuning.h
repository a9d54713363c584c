#pragma once
// From a vehicle's 0..100 stats (speed, handling, acceleration, as content lists them) to the physical
// values its car controller drives with. One table, so designers tune by stats and the figures follow:
//
//   physical value                      from                                   range over stats 0..100
//   top speed (km/h)                    60 + speed                             60 .. 160
//   mass (kg)                           2600 - 10 x handling                   2600 .. 1600
//   engine peak power (kW)              mass x (20 + 0.8 x acceleration) / 1000  (20 .. 100 W/kg)
//   tyre grip (peak friction, asphalt)  0.9 + 0.003 x handling                 0.9 .. 1.2
//   steering rate (locks per second)    2 + 0.02 x handling                    2 .. 4
//   brake force (N, all wheels)         1.2 x mass x g: enough to lock the wheels without ABS
//   spring force at full travel (N)     0.625 x mass x g per wheel: 2.5 times a wheel's share of the
//                                       weight, so every truck rides at one height, springs 40 % in, soft
//                                       enough (about 1.3 Hz) that the body leans in bends and pitches
//                                       under the brakes and the throttle
//   anti-roll bars                      a tenth of a wheel's spring rate per axle
//
// Stats outside 0..100 are clamped.

namespace br {

class CarController;

struct VehiclePhysics {
    float topSpeed = 100.0f;       // km/h
    float mass = 2000.0f;          // kg
    float power = 140000.0f;       // W
    float grip = 1.0f;             // peak friction coefficient on asphalt
    float steerSpeed = 3.0f;       // full locks per second
    float brakeForce = 24000.0f;   // N
    float springForce = 11000.0f;  // N per wheel at full compression
    /// Anti-roll bar stiffness of each axle as a share of one wheel's spring rate.
    float antiRoll = 0.1f;
    /// Slip ratio at which traction control cuts a spinning wheel's drive.
    float tractionControl = 0.3f;
};

/// The physical values of a vehicle with these stats (see the table above).
VehiclePhysics vehiclePhysics(int speed, int handling, int acceleration);

/// Applies `physics` to `car`, its body (mass) and its wheels (grip, springs).
void applyVehiclePhysics(CarController& car, const VehiclePhysics& physics);

}  // namespace br
