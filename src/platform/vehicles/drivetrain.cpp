/*
 * Turns pedal, wheel spin and driver intent into torque at the driven wheels, one time step at a
 * time. Drivetrain::step() first settles the gear, then runs down the shift timer, then treats the
 * clutch as open, slipping or locked. Open gives no torque, slipping lets the engine speed drift
 * towards a target, and locked ties it to the wheels. The engine curves and signed gear ratios it
 * uses depend only on their descriptions, while gear, engine speed and timers carry over between
 * steps.
 */
#include "platform/vehicles/drivetrain.h"

#include <algorithm>
#include <cmath>

namespace br {
namespace {

constexpr float kRadPerSecToRpm = 60.0f / 6.28318531f;

// Not clamped: frictionAt() passes a t of up to 1.5 to extend the line past its end.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

/// Eases from 0 to 1 with zero slope at both ends, so the torque curve has no kinks to feel.
float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float EngineDesc::torqueAt(float rpm) const {
    // Written as a negated "less than" so that a NaN speed also gives 0.
    if (!(rpm < limiterRpm)) return 0.0f;
    float share;
    if (rpm <= peakTorqueRpm) {
        // The floor of 1 rpm avoids a division by zero when peak and idle coincide. With the
        // defaults, 2050 rpm is halfway up, so the share is 0.775 and the torque 325.5 N m.
        const float span = std::max(1.0f, peakTorqueRpm - idleRpm);
        share = lerp(idleTorqueShare, 1.0f, smooth((rpm - idleRpm) / span));
    } else {
        const float span = std::max(1.0f, redlineRpm - peakTorqueRpm);
        // Squaring t makes the curve leave the peak level: at 4200 rpm t is 0.5 and the share 1 -
        // 0.28 * 0.25 = 0.93.
        const float t = (rpm - peakTorqueRpm) / span;
        // Past the redline the torque keeps falling at the same rate up to the limiter.
        share = t <= 1.0f ? lerp(1.0f, redlineTorqueShare, t * t)
                          : redlineTorqueShare - 2.0f * (1.0f - redlineTorqueShare) * (t - 1.0f);
    }
    // The straight line past the redline could drop below zero if the limiter lies far above it.
    return peakTorque * std::max(0.0f, share);
}

float EngineDesc::frictionAt(float rpm) const {
    // Below idle the friction stays at its idle share. Above the redline it goes on rising until t
    // reaches 1.5, which is 0.55 of the peak torque with the defaults.
    const float t = std::clamp((rpm - idleRpm) / std::max(1.0f, redlineRpm - idleRpm), 0.0f, 1.5f);
    return peakTorque * lerp(idleFrictionShare, redlineFrictionShare, t);
}

float EngineDesc::powerAt(float rpm) const { return torqueAt(rpm) * rpm / kRadPerSecToRpm; }

void EngineDesc::scaleToPower(float watts) {
    if (!(watts > 0.0f)) return;
    float best = 0.0f;
    // Power is proportional to peakTorque, so one sweep in 50 rpm steps and one multiplication are
    // enough. Friction is a share of peakTorque and scales along with it.
    for (float rpm = idleRpm; rpm < limiterRpm; rpm += 50.0f) best = std::max(best, powerAt(rpm));
    if (best > 0.0f) peakTorque *= watts / best;
}

float GearboxDesc::totalRatio(int gear) const {
    // The minus sign makes wheels rolling backward give a positive engine speed, and engine torque
    // drive them backward.
    if (gear < 0) return -reverseRatio * finalDrive;
    if (gear == 0 || gear > topGear()) return 0.0f;
    return ratios[static_cast<size_t>(gear - 1)] * finalDrive;
}

// The shift count is left alone, so it runs on across resets.
void Drivetrain::reset() {
    gear_ = 0;
    rpm_ = engine.idleRpm;
    shiftTimer_ = 0.0f;
    sinceShift_ = 0.0f;
}

void Drivetrain::shiftTo(int gear) {
    // Asking for the current gear must change nothing, or repeated requests would keep restarting
    // the timers.
    if (gear == gear_) return;
    // From neutral or a standstill the clutch is already open: no cut to wait for.
    const bool underWay = gear_ != 0 && gear != 0 && (gear_ > 0) == (gear > 0);
    gear_ = gear;
    shiftTimer_ = underWay ? gearbox.shiftTime : 0.0f;
    sinceShift_ = 0.0f;
    ++shifts_;
}

Drivetrain::Output Drivetrain::step(float dt, float wheelSpin, const DriveRequest& request) {
    const float throttle = std::isfinite(request.throttle) ? std::clamp(request.throttle, 0.0f, 1.0f) : 0.0f;
    if (!std::isfinite(wheelSpin)) wheelSpin = 0.0f;
    const int top = gearbox.topGear();
    // Engine speed follows the driven wheels, but gear choice follows the ground. At 20 rad/s in
    // first, 20 * 13.32 * 9.55 is about 2544 rpm.
    auto engagedRpm = [&](int g) { return wheelSpin * gearbox.totalRatio(g) * kRadPerSecToRpm; };
    const float groundSpin = std::isfinite(request.groundSpin) ? request.groundSpin : 0.0f;
    auto roadRpm = [&](int g) { return groundSpin * gearbox.totalRatio(g) * kRadPerSecToRpm; };
    sinceShift_ += dt;

    // A held gear skips holdTime and the standstill test. Otherwise, reverse is left only at a
    // standstill.
    if (request.heldGear) {
        shiftTo(std::clamp(*request.heldGear, -1, top));
    } else if (request.standstill) {
        if (request.direction > 0 && gear_ <= 0)
            shiftTo(top > 0 ? 1 : 0);
        else if (request.direction < 0)
            shiftTo(-1);
        else if (request.direction == 0)
            shiftTo(0);
    } else if (gear_ == 0 && request.direction > 0 && top > 0) {
        // Rolling in neutral and asked to drive: the lowest gear that does not over-rev.
        int g = 1;
        while (g < top && roadRpm(g) > gearbox.upshiftRpm) ++g;
        // With a ground spin of 50 rad/s, first would need about 6360 rpm and second about 4063,
        // so second is taken.
        shiftTo(g);
    } else if (gear_ >= 1 && !shifting() && sinceShift_ >= gearbox.holdTime) {
        // The two thresholds must lie further apart than a ratio step. Shifting up from first at
        // 4900 rpm lands at about 3131 in second, well above the 2200 that would shift back down.
        const float r = roadRpm(gear_);
        if (r > gearbox.upshiftRpm && gear_ < top)
            shiftTo(gear_ + 1);
        else if (r < gearbox.downshiftRpm && gear_ > 1)
            shiftTo(gear_ - 1);
    }

    Output out;
    const float ratio = gearbox.totalRatio(gear_);
    // Capping the fraction at 1 keeps a long step from overshooting the target.
    auto follow = [&](float target, float rate) { rpm_ += (target - rpm_) * std::min(1.0f, rate * dt); };
    if (shiftTimer_ > 0.0f) shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
    if (ratio == 0.0f || shifting()) {
        // Clutch open: the engine runs free, towards what the pedal asks.
        const float target = ratio == 0.0f ? lerp(engine.idleRpm, engine.redlineRpm, throttle)
                                           : std::max(engine.idleRpm, engagedRpm(gear_));
        // In a shift the engine heads quickly for the new gear's speed, so it nearly matches when
        // the clutch closes.
        follow(target, ratio == 0.0f ? 4.0f : 12.0f);
        return out;
    }
    // This is negative when the wheels roll against the chosen gear, which leads to the slipping
    // branch. The launch speed below is 2120 rpm at full throttle and 1760 at half.
    const float wheelRpm = engagedRpm(gear_);
    // Launching: the clutch slips until the gearbox turns as fast as the engine wants to.
    const float launchRpm = throttle > 0.0f
                                ? lerp(gearbox.clutchEngageRpm, engine.peakTorqueRpm, 0.4f * throttle)
                                : engine.idleRpm + 100.0f;
    float torque;
    if (wheelRpm < launchRpm || request.braking) {
        follow(request.braking ? engine.idleRpm : std::max(launchRpm, wheelRpm), 8.0f);
        // A slipping clutch passes on drive only: no engine friction, and no reflected inertia.
        torque = throttle * engine.torqueAt(rpm_);
    } else {
        rpm_ = wheelRpm;
        const bool fuelCut = !(rpm_ < engine.limiterRpm);
        // Drive and friction are blended by pedal position. At the limiter the throttle counts as
        // 0, so full friction pulls the speed back down.
        torque = (fuelCut ? 0.0f : throttle * engine.torqueAt(rpm_)) -
                 (1.0f - (fuelCut ? 0.0f : throttle)) * engine.frictionAt(rpm_);
        // The ratio acts on both torque and speed, hence the square: 0.15 * 13.32 * 13.32 is about
        // 26.6 kg m^2 in first.
        out.reflectedInertia = engine.inertia * ratio * ratio;
    }
    rpm_ = std::max(0.0f, rpm_);
    out.wheelTorque = torque * ratio * gearbox.efficiency;
    return out;
}

const char* gearName(int gear) {
    static constexpr const char* kNames[] = {"R", "N", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Gears outside the table show its nearest end; adding 1 puts reverse at index 0.
    const int i = std::clamp(gear, -1, 9) + 1;
    return kNames[i];
}

}  // namespace br
