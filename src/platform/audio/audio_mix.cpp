#include "platform/audio/audio_mix.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace br {
namespace {
constexpr float kSpeedOfSound = 343.0f;  // m/s
// Faster than this between two frames is a jump (a reset, a respawn), not a pass-by.
constexpr float kMaxDopplerSpeed = 60.0f;
constexpr float kMaxDopplerShift = 0.12f;
}  // namespace

bool ActiveVoice::finished() const {
    if (!clip) return true;
    if (loop) return clip->sampleCount() == 0;
    return position >= clip->length();
}

// With limits of 1 and 500 m, a distance of 4 m gives 0.25 and 1000 m gives 1 / 500 = 0.002.
float distanceAttenuation(float distance, float minDistance, float maxDistance) {
    if (!std::isfinite(distance)) return 0.0f;
    float lo = std::isfinite(minDistance) ? std::max(minDistance, 0.01f) : 1.0f;
    float hi = std::isfinite(maxDistance) ? std::max(maxDistance, lo) : lo;
    float d = std::clamp(distance, lo, hi);
    return lo / d;
}

float voiceGain(const GainInputs& in) {
    if (in.mute) return 0.0f;
    float blend = std::clamp(in.spatialBlend, 0.0f, 1.0f);
    // An attenuation of 0.25 at blend 0.5 gives 1 - 0.75 x 0.5 = 0.625.
    float spatial = 1.0f + (distanceAttenuation(in.distance, in.minDistance, in.maxDistance) - 1.0f) * blend;
    float g = in.volume * in.volumeScale * in.listenerVolume * spatial;
    return std::isfinite(g) && g > 0.0f ? g : 0.0f;
}

PanGains panGains(float pan) {
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    const float angle = (p + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    return {std::numbers::sqrt2_v<float> * std::cos(angle), std::numbers::sqrt2_v<float> * std::sin(angle)};
}

float panFor(glm::vec3 offset, glm::vec3 right, float blend) {
    const float d = glm::length(offset);
    if (!(d > 1e-3f) || !std::isfinite(d)) return 0.0f;
    const float side = glm::dot(offset / d, right);
    // Close in, the sound wraps around the head instead of snapping from side to side.
    const float near = std::min(1.0f, d / 2.0f);
    const float pan = side * near * std::clamp(blend, 0.0f, 1.0f);
    return std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

float dopplerFactor(float approach, float blend) {
    if (!std::isfinite(approach) || std::fabs(approach) > kMaxDopplerSpeed) return 1.0f;
    const float f = kSpeedOfSound / (kSpeedOfSound - approach);
    const float shift = std::clamp(f - 1.0f, -kMaxDopplerShift, kMaxDopplerShift);
    return 1.0f + shift * std::clamp(blend, 0.0f, 1.0f);
}

bool addVoice(ActiveVoice& v, float* left, float* right, int frames, int sampleRate, float& gainL,
              float& gainR, float toL, float toR, float& pitch, float toPitch, float gainStep,
              float pitchStep) {
    if (v.finished()) return false;
    const AudioClip& clip = *v.clip;
    const std::int16_t* samples = clip.pcm().data();
    const float scale = clip.scale();
    const size_t n = clip.sampleCount();
    const double clipSamples = static_cast<double>(n);
    const double ratio = static_cast<double>(clip.sampleRate()) / sampleRate;
    double index = v.position * clip.sampleRate();
    if (v.loop) index = std::fmod(index, clipSamples);
    float gl = gainL, gr = gainR, p = pitch;
    bool playing = true;
    for (int i = 0; i < frames; ++i) {
        if (index >= clipSamples) {
            if (!v.loop) {
                playing = false;
                break;
            }
            index -= clipSamples;
        }
        const size_t at = static_cast<size_t>(index);
        const float frac = static_cast<float>(index - static_cast<double>(at));
        const float a = samples[at];
        const float b = at + 1 < n ? samples[at + 1] : (v.loop ? samples[0] : 0);
        const float s = (a + (b - a) * frac) * scale;
        gl += (toL - gl) * gainStep;
        gr += (toR - gr) * gainStep;
        p += (toPitch - p) * pitchStep;
        left[i] += s * gl;
        right[i] += s * gr;
        index += static_cast<double>(p) * ratio;
    }
    if (v.loop && index >= clipSamples) index = std::fmod(index, clipSamples);
    v.position = index / clip.sampleRate();
    gainL = gl;
    gainR = gr;
    pitch = p;
    return playing;
}

void mixVoices(std::span<ActiveVoice> voices, float* out, int frames, int channels, int sampleRate) {
    if (!out || frames <= 0 || channels <= 0 || sampleRate <= 0) return;
    const size_t n = static_cast<size_t>(frames);
    const size_t ch = static_cast<size_t>(channels);
    std::vector<float> left(n, 0.0f), right(n, 0.0f);
    for (ActiveVoice& v : voices) {
        PanGains g = channels >= 2 ? panGains(v.pan) : PanGains{1.0f, 1.0f};
        float gl = g.left * v.gain, gr = g.right * v.gain, p = v.pitch;
        addVoice(v, left.data(), right.data(), frames, sampleRate, gl, gr, gl, gr, p, p, 1.0f, 1.0f);
    }
    for (size_t i = 0; i < n; ++i) {
        const float l = std::clamp(left[i], -1.0f, 1.0f), r = std::clamp(right[i], -1.0f, 1.0f);
        const float mid = std::clamp(0.5f * (left[i] + right[i]), -1.0f, 1.0f);
        for (size_t c = 0; c < ch; ++c) out[i * ch + c] = ch == 1 ? mid : c == 0 ? l : c == 1 ? r : mid;
    }
}

}  // namespace br
