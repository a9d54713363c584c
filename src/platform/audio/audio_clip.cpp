/*
 * Builds clips with finite samples and a usable rate, and reads them at fractional positions so
 * that a mixer can change speed without making a new buffer.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>

#include "platform/core/log.h"

namespace br {

std::shared_ptr<AudioClip> AudioClip::create(std::string name, std::vector<float> samples, int sampleRate) {
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        Log::warning("audio clip '" + name + "': sample rate " + std::to_string(sampleRate) +
                     " Hz is out of range, using " + std::to_string(kDefaultSampleRate));
        // The range check also keeps length() from dividing by zero.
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
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), sampleRate));
}

float AudioClip::sampleAt(double index, bool loop) const {
    const size_t n = samples_.size();
    // Written as a negation so that NaN is rejected along with negative indices.
    if (n == 0 || !(index >= 0.0)) return 0.0f;
    if (loop) index = std::fmod(index, static_cast<double>(n));
    double whole = std::floor(index);
    if (whole >= static_cast<double>(n)) return 0.0f;
    size_t i = static_cast<size_t>(whole);
    float frac = static_cast<float>(index - whole);
    float a = samples_[i];
    // With 4 samples, index 3.5 blends sample 3 equally with sample 0 when looping, or with
    // silence when not.
    float b = i + 1 < n ? samples_[i + 1] : (loop ? samples_[0] : 0.0f);
    return a + (b - a) * frac;
}

}  // namespace br
