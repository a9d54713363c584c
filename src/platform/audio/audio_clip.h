#pragma once
// A piece of sound: mono samples at a sample rate. Clips are immutable once made and shared through
// std::shared_ptr, so a mixing thread may read one while the game holds it. They are kept as 16-bit
// samples scaled to the clip's own peak (half the memory of floats, the music alone is megabytes; the
// steps lie some 90 dB below the peak) and turned back into floats as they are mixed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace br {

class AudioClip {
  public:
    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 192000;
    static constexpr int kDefaultSampleRate = 44100;

    /// Makes a clip of mono `samples` (nominally -1..1) at `sampleRate` Hz. A rate outside 8000..192000 Hz
    /// is logged and replaced by 44100; non-finite samples become 0. Never returns null.
    static std::shared_ptr<AudioClip> create(std::string name, std::vector<float> samples, int sampleRate);

    const std::string& name() const { return name_; }
    /// Samples per second, Hz.
    int sampleRate() const { return sampleRate_; }
    size_t sampleCount() const { return pcm_.size(); }
    /// Length in seconds.
    double length() const { return static_cast<double>(pcm_.size()) / sampleRate_; }
    /// Sample `i` (below sampleCount()) as a float.
    float sample(size_t i) const { return static_cast<float>(pcm_[i]) * scale_; }
    /// Every sample as a float: a copy, made on each call.
    std::vector<float> samples() const;
    /// The stored samples; each times scale() is the float sample.
    const std::vector<std::int16_t>& pcm() const { return pcm_; }
    float scale() const { return scale_; }

    /// The sample at fractional index `index` (linear interpolation). Beyond the end it reads 0, or wraps
    /// to the start when `loop` is set.
    float sampleAt(double index, bool loop) const;

  private:
    AudioClip(std::string name, std::vector<std::int16_t> pcm, float scale, int sampleRate)
        : name_(std::move(name)), pcm_(std::move(pcm)), scale_(scale), sampleRate_(sampleRate) {}

    std::string name_;
    std::vector<std::int16_t> pcm_;
    float scale_;
    int sampleRate_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace br
