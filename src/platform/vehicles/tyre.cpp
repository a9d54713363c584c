/*
 * Evaluates a sine-of-arctangent friction curve and applies it in two directions. combinedFriction
 * scales both slips by their peaks, gives the length of that vector to curve, and lays the result
 * along the vector.
 */
#include "platform/vehicles/tyre.h"

#include <algorithm>
#include <cmath>

namespace br {
namespace {

constexpr float kHalfPi = 1.57079633f;

// The upper limit keeps some sliding grip: sin(1.95 pi / 2) is about 0.08, while a shape of 2
// would leave none.
float shapeOf(const TyreDesc& t) { return std::isfinite(t.shape) ? std::clamp(t.shape, 1.0f, 1.95f) : 1.4f; }
// The curve sin(C atan(B s)) peaks where C atan(B s) = pi / 2; B puts that peak at s = 1.
float stiffnessOf(float c) { return std::tan(kHalfPi / c); }

}  // namespace

float TyreDesc::curve(float s) const {
    const float c = shapeOf(*this);
    return std::sin(c * std::atan(stiffnessOf(c) * std::abs(s)));
}

float TyreDesc::initialSlope() const {
    const float c = shapeOf(*this);
    return c * stiffnessOf(c);
}

// For large slip the arctangent tends to pi / 2, leaving sin(C pi / 2): about 0.81 for shape 1.4.
float TyreDesc::slideShare() const { return std::sin(shapeOf(*this) * kHalfPi); }

glm::vec2 combinedFriction(const TyreDesc& tyre, float slipRatio, float slipAngle) {
    if (!std::isfinite(slipRatio) || !std::isfinite(slipAngle)) return glm::vec2(0.0f);
    const glm::vec2 s(slipRatio / std::max(1e-4f, tyre.peakSlipRatio),
                      slipAngle / std::max(1e-4f, tyre.peakSlipAngle));
    const float len = glm::length(s);
    // Zero slip has no direction, and dividing by its length would give NaN.
    if (len < 1e-6f) return glm::vec2(0.0f);
    return s * (tyre.curve(len) / len);
}

}  // namespace br
