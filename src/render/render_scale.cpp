#include "render/render_scale.h"

#include <algorithm>
#include <cmath>

namespace br {
namespace {

float clampScale(float s) { return std::clamp(std::isfinite(s) ? s : 1.0f, kMinRenderScale, 1.0f); }

// Steps of 1/40 keep the offscreen target from being made anew for every small change.
float quantize(float s) { return std::round(s * 40.0f) / 40.0f; }

}  // namespace

void RenderScale::configure(float ceiling, float floor, double budget) {
    ceiling_ = clampScale(ceiling);
    floor_ = std::min(clampScale(floor), ceiling_);
    budget_ = budget > 0.0 && std::isfinite(budget) ? budget : 1.0 / 60.0;
    if (!pinned_ && (scale_ > ceiling_ || scale_ < floor_)) scale_ = ceiling_;
    sum_ = 0.0;
    frames_ = calm_ = 0;
}

void RenderScale::pin(float scale) {
    pinned_ = scale >= 0.0f;
    if (pinned_) scale_ = clampScale(scale);
    sum_ = 0.0;
    frames_ = calm_ = 0;
}

void RenderScale::frame(double seconds) {
    if (pinned_ || !(seconds >= 0.0) || seconds > 0.25) return;
    sum_ += seconds;
    if (++frames_ < kWindow) return;
    const double mean = sum_ / frames_;
    sum_ = 0.0;
    frames_ = 0;
    if (mean > budget_ * 1.08) {
        // The pixels' share of the frame is not known, so the whole excess is put on them, at most
        // 30 % off each axis at a time.
        const auto want = static_cast<float>(std::sqrt(budget_ / mean) * 0.97);
        scale_ = std::max(floor_, quantize(scale_ * std::clamp(want, 0.7f, 0.97f)));
        calm_ = 0;
    } else if (mean < budget_ * 0.7 && scale_ < ceiling_) {
        if (++calm_ >= kCalmWindows) {
            scale_ = std::min(ceiling_, quantize(scale_ + 0.05f));
            calm_ = 0;
        }
    } else {
        calm_ = 0;
    }
}

}  // namespace br
