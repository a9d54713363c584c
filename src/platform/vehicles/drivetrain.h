#pragma once
// The engine and the automatic gearbox behind the car controller, as plain values and one step function,
// so they can be tested and tuned without a physics world.
//
// Engine: full-throttle torque over engine speed rises from idle to the peak and falls towards the
// redline; above the limiter the fuel is cut. Off throttle the engine's friction brakes the wheels
// (engine braking) whenever the clutch is closed.
// Gearbox: forward ratios, one reverse ratio and a final drive. It shifts up at the upshift speed and
// down at the downshift speed; during a shift the clutch is open for `shiftTime` (the torque cut). At a
// standstill it picks first, reverse or neutral from what the driver asks for. Below the clutch's
// engagement speed the clutch slips and lets the engine rev, as a driver launching a truck would.

#include <optional>
#include <vector>

namespace br {

struct EngineDesc {
    float idleRpm = 900.0f;
    float peakTorqueRpm = 3200.0f;
    /// Where the power starts to fall away and the gearbox shifts up from.
    float redlineRpm = 5200.0f;
    /// Fuel cut above this speed.
    float limiterRpm = 5500.0f;
    /// Newton-metres at `peakTorqueRpm`.
    float peakTorque = 420.0f;
    /// Full-throttle torque at idle and at the redline, as shares of the peak.
    float idleTorqueShare = 0.55f;
    float redlineTorqueShare = 0.72f;
    /// Friction torque off throttle at idle and at the redline, shares of the peak torque.
    float idleFrictionShare = 0.10f;
    float redlineFrictionShare = 0.40f;
    /// Crankshaft and flywheel, kg m^2.
    float inertia = 0.15f;

    /// Full-throttle torque at `rpm` (N m); 0 past the limiter.
    float torqueAt(float rpm) const;
    /// Friction torque at `rpm` (N m, positive: it opposes the engine's turning).
    float frictionAt(float rpm) const;
    /// Power at `rpm` at full throttle, watts.
    float powerAt(float rpm) const;
    /// Sets `peakTorque` so that the highest power along the curve is `watts`.
    void scaleToPower(float watts);
};

struct GearboxDesc {
    /// Forward ratios, first gear first (engine turns per gearbox output turn).
    std::vector<float> ratios{3.6f, 2.3f, 1.6f, 1.2f, 1.0f};
    float reverseRatio = 3.4f;
    float finalDrive = 3.7f;
    /// Share of the engine's torque that reaches the wheels.
    float efficiency = 0.9f;
    /// Engine speeds that make the box shift up (under way) and down; after a shift the box stays in its
    /// gear at least `holdTime` seconds, so it never hunts between two gears.
    float upshiftRpm = 4900.0f;
    float downshiftRpm = 2200.0f;
    float holdTime = 0.8f;
    /// The clutch is open this long during each shift (seconds).
    float shiftTime = 0.25f;
    /// Below this engine speed the clutch slips.
    float clutchEngageRpm = 1400.0f;

    int topGear() const { return static_cast<int>(ratios.size()); }
    /// Total ratio from the engine to the wheels in `gear` (-1 reverse, 0 neutral, 1..top), signed:
    /// negative in reverse, 0 in neutral.
    float totalRatio(int gear) const;
};

/// What the driver asks of the drivetrain in one step.
struct DriveRequest {
    /// Accelerator 0..1 (in reverse, the pedal that backs the vehicle up).
    float throttle = 0.0f;
    /// +1 forward, -1 backward, 0 no drive asked for.
    int direction = 0;
    /// The vehicle has (nearly) stopped: the box may pick first, reverse or neutral.
    bool standstill = false;
    /// A gear held by the caller instead of the automatic choice (-1 R, 0 N, 1..top).
    std::optional<int> heldGear;
    /// The brake pedal is down: the clutch lets the engine go, so the brakes need not stop it too.
    bool braking = false;
    /// Spin of a wheel rolling at the vehicle's speed, rad/s: the box shifts on this, so spinning wheels
    /// do not make it climb through the gears.
    float groundSpin = 0.0f;
};

class Drivetrain {
  public:
    EngineDesc engine;
    GearboxDesc gearbox;

    struct Output {
        /// Torque at the driven wheels in total, N m, positive driving forward.
        float wheelTorque = 0.0f;
        /// Inertia of engine and gearbox as the driven wheels feel it in total, kg m^2 (0 when open).
        float reflectedInertia = 0.0f;
    };

    /// Advances `dt` seconds: picks the gear, moves the engine speed, and returns the drive at the
    /// wheels. `wheelSpin` is the mean spin of the driven wheels in rad/s (positive rolling forward).
    Output step(float dt, float wheelSpin, const DriveRequest& request);

    /// -1 reverse, 0 neutral, 1..top.
    int gear() const { return gear_; }
    /// Engine speed, rpm (never below 0; idle when running free).
    float rpm() const { return rpm_; }
    /// True while the clutch is open for a shift.
    bool shifting() const { return shiftTimer_ > 0.0f; }
    /// Starts again in neutral at idle (a reset vehicle).
    void reset();
    /// Number of gear changes so far (for tests and the HUD's shift flash).
    int shiftCount() const { return shifts_; }

  private:
    void shiftTo(int gear);
    int gear_ = 0;
    float rpm_ = 900.0f;
    float shiftTimer_ = 0.0f;
    float sinceShift_ = 0.0f;  // seconds in the current gear
    int shifts_ = 0;
};

/// "R", "N" or the gear's number.
const char* gearName(int gear);

}  // namespace br
