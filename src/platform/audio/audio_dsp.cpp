#include "platform/audio/audio_dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace br::dsp {

LowPass::LowPass(double hz, int rate)
    : k(static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * hz / std::max(rate, 1)))) {}

BandPass::BandPass(double hz, double q, int rate) {
    const double w = 2.0 * std::numbers::pi * hz / std::max(rate, 1);
    const double alpha = std::sin(w) / (2.0 * std::max(q, 0.05)), a0 = 1.0 + alpha;
    b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
}

AudioClipPtr seamlessLoop(std::string name, std::vector<float> samples, int rate, size_t fade, float peak) {
    if (samples.size() > 2 * fade && fade > 0) {
        const size_t len = samples.size() - fade;
        for (size_t i = 0; i < fade; ++i) {
            const double t = (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
            samples[i] = static_cast<float>(samples[i] * std::sin(0.5 * std::numbers::pi * t) +
                                            samples[len + i] * std::cos(0.5 * std::numbers::pi * t));
        }
        samples.resize(len);
    }
    double mean = 0.0;
    for (float s : samples) mean += s;
    mean /= static_cast<double>(std::max<size_t>(1, samples.size()));
    float top = 0.0f;
    for (float& s : samples) {
        s = static_cast<float>(s - mean);
        top = std::max(top, std::fabs(s));
    }
    if (top > 0.0f)
        for (float& s : samples) s *= peak / top;
    return AudioClip::create(std::move(name), std::move(samples), rate);
}

AudioClipPtr softShot(std::string name, std::vector<float> samples, int rate, float peak) {
    const size_t edge = std::min(samples.size() / 4, static_cast<size_t>(0.002 * rate));
    for (size_t i = 0; i < edge; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(edge);
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
    return seamlessLoop(std::move(name), std::move(samples), rate, 0, peak);
}

}  // namespace br::dsp
