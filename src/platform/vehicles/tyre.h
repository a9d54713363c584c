#pragma once
// The tyre's friction over slip: it grows almost linearly with small slip, peaks, and falls towards a
// sliding value beyond the peak, so wheelspin, locked wheels and slides lose grip as a driver expects.
// Longitudinal slip (slip ratio) and lateral slip (slip angle) share one friction budget: each is divided
// by its peak slip, the two make one combined slip, and the force of that combined slip is split between
// the directions in proportion (a friction ellipse).

#include <glm/glm.hpp>

namespace br {

struct TyreDesc {
    /// Slip ratio (wheel speed minus ground speed, over ground speed) at peak grip.
    float peakSlipRatio = 0.10f;
    /// Slip angle at peak grip, radians.
    float peakSlipAngle = 0.15f;
    /// Curve shape from 1 (no fall-off past the peak) to 2; 1.4 slides at about 80 % of the peak.
    float shape = 1.4f;

    /// Friction at combined slip `s` (1 at the peak slip) as a share of the peak, 0..1.
    float curve(float s) const;
    /// Slope of `curve` at zero slip (share of peak per unit of combined slip).
    float initialSlope() const;
    /// Share of the peak left once fully sliding.
    float slideShare() const;
};

/// Friction as shares of the peak (multiply by friction coefficient x load for newtons) for a slip
/// ratio and a slip angle (radians): x along the ratio's sign, y along the angle's sign.
glm::vec2 combinedFriction(const TyreDesc& tyre, float slipRatio, float slipAngle);

}  // namespace br
