/*
 * Computes voice gains and sums voices into an output buffer. voiceGain folds volume, mute and
 * distance into one factor, which mixVoices expects to find already stored in each voice.
 * mixVoices writes the advanced position back into the voice, so a following call continues where
 * this one ended.
 */
#include "platform/audio/audio_mix.h"

#include <algorithm>
#include <cmath>

namespace br {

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

void mixVoices(std::span<ActiveVoice> voices, float* out, int frames, int channels, int sampleRate) {
    if (!out || frames <= 0 || channels <= 0 || sampleRate <= 0) return;
    const size_t n = static_cast<size_t>(frames);
    const size_t ch = static_cast<size_t>(channels);
    // Sum into the first channel of each frame; no allocation, as this runs on a device's audio thread.
    std::fill(out, out + n * ch, 0.0f);
    for (ActiveVoice& v : voices) {
        if (v.finished()) continue;
        const AudioClip& clip = *v.clip;
        const double clipSamples = static_cast<double>(clip.sampleCount());
        // Clip samples per output frame: a 22050 Hz clip at pitch 1 mixed at 44100 Hz steps by
        // 0.5.
        const double step = static_cast<double>(v.pitch) * clip.sampleRate() / sampleRate;
        double index = v.position * clip.sampleRate();
        for (size_t i = 0; i < n; ++i) {
            if (!v.loop && index >= clipSamples) break;
            // A silent voice skips the read but still advances, so it is in the right place when
            // its gain returns.
            if (v.gain > 0.0f) out[i * ch] += clip.sampleAt(index, v.loop) * v.gain;
            index += step;
        }
        // Keep a looping voice's index small so precision does not drift over long plays.
        if (v.loop) index = std::fmod(index, clipSamples);
        v.position = index / clip.sampleRate();
    }
    for (size_t i = 0; i < n; ++i) {
        // Clamping waits until all voices are summed, so that loud voices of opposite sign can
        // still cancel.
        float s = std::clamp(out[i * ch], -1.0f, 1.0f);
        for (size_t c = 0; c < ch; ++c) out[i * ch + c] = s;
    }
}

}  // namespace br
