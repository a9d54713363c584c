#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace br {

std::shared_ptr<AudioClip> AudioClip::create(std::string name, std::vector<float> samples, int sampleRate) {
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        Log::warning("audio clip '" + name + "': sample rate " + std::to_string(sampleRate) +
                     " Hz is out of range, using " + std::to_string(kDefaultSampleRate));
        sampleRate = kDefaultSampleRate;
    }
    size_t bad = 0;
    for (float& s : samples)
        if (!std::isfinite(s)) {
            s = 0.0f;
            ++bad;
        }
    if (bad > 0)
        Log::warning("audio clip '" + name + "': " + std::to_string(bad) + " non-finite samples set to 0");
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    constexpr float kTop = 32767.0f;
    float scale = peak > 0.0f ? peak / kTop : 1.0f;
    // The loudest sample comes back no louder than it went in.
    while (scale * kTop > peak && peak > 0.0f) scale = std::nextafter(scale, 0.0f);
    std::vector<std::int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(std::lrint(samples[i] / scale), -32767L, 32767L));
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(pcm), scale, sampleRate));
}

std::vector<float> AudioClip::samples() const {
    std::vector<float> out(pcm_.size());
    for (size_t i = 0; i < pcm_.size(); ++i) out[i] = sample(i);
    return out;
}

float AudioClip::sampleAt(double index, bool loop) const {
    const size_t n = pcm_.size();
    if (n == 0 || !(index >= 0.0)) return 0.0f;
    if (loop) index = std::fmod(index, static_cast<double>(n));
    double whole = std::floor(index);
    if (whole >= static_cast<double>(n)) return 0.0f;
    size_t i = static_cast<size_t>(whole);
    float frac = static_cast<float>(index - whole);
    float a = sample(i);
    float b = i + 1 < n ? sample(i + 1) : (loop ? sample(0) : 0.0f);
    return a + (b - a) * frac;
}

}  // namespace br
