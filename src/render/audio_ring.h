#pragma once
// A bounded queue of float samples between the game thread, which mixes ahead, and the sound device's
// thread, which drains it. Every access takes the one lock; both sides move whole blocks, so the lock is
// taken a few times per frame.

#include <cstddef>
#include <mutex>
#include <vector>

namespace br {

class AudioRing {
  public:
    /// Holds up to `capacity` samples (at least 1).
    explicit AudioRing(size_t capacity);

    /// Appends up to `count` samples; returns how many fit (the rest are dropped).
    size_t write(const float* samples, size_t count);
    /// Takes up to `count` samples into `out`; returns how many there were.
    size_t read(float* out, size_t count);
    /// Samples waiting to be read.
    size_t size() const;
    size_t capacity() const { return buffer_.size(); }
    /// Drops everything waiting.
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<float> buffer_;
    size_t head_ = 0;  // next sample to read
    size_t size_ = 0;
};

}  // namespace br
