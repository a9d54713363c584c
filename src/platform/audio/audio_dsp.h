#pragma once
// Small building blocks for sounds made in code: deterministic noise, one-pole and band-pass filters at a
// given rate, and the finishing of a loop (seamless, no DC, a set peak) or a one-shot (soft edges).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace br::dsp {

/// xorshift32: the same seed gives the same noise on every machine.
struct Noise {
    uint32_t x;
    explicit Noise(uint32_t seed) : x(seed ? seed : 1u) {}
    /// -1..1.
    float next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f;
    }
    /// 0..1.
    float unit() { return 0.5f * (next() + 1.0f); }
};

/// One-pole low pass at `hz` for samples at `rate` Hz.
struct LowPass {
    float k, y = 0.0f;
    LowPass(double hz, int rate);
    float run(float x) { return y += (x - y) * k; }
};

/// A resonant band pass (biquad, 0 dB at its centre) at `hz` with quality `q`.
struct BandPass {
    double b0, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    BandPass(double hz, double q, int rate);
    float run(float x) {
        const double y = b0 * x + z1;
        z1 = -a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }
};

/// A loop from `samples` at `rate`: its last `fade` samples are crossfaded (equal power, for unrelated
/// material such as noise) over its start and dropped, so the end runs into the start; then the DC is
/// taken out and the peak set to `peak`.
AudioClipPtr seamlessLoop(std::string name, std::vector<float> samples, int rate, size_t fade, float peak);

/// A one-shot from `samples`: 2 ms fades at both ends, no DC, peak `peak`.
AudioClipPtr softShot(std::string name, std::vector<float> samples, int rate, float peak);

}  // namespace br::dsp
