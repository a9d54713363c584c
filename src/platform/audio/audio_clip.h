#pragma once
// A piece of sound: mono float samples at a sample rate. Clips are immutable once made and shared through
// std::shared_ptr, so a mixing thread may read one while the game holds it.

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
    size_t sampleCount() const { return samples_.size(); }
    /// Length in seconds.
    double length() const { return static_cast<double>(samples_.size()) / sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }

    /// The sample at fractional index `index` (linear interpolation). Beyond the end it reads 0, or wraps
    /// to the start when `loop` is set.
    float sampleAt(double index, bool loop) const;

  private:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate)
        : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {}

    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace br
