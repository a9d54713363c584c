/*
 * Keeps the samples in a circular buffer described by head_ and size_. The write position is
 * derived from the two, so a full queue and an empty one stay distinguishable.
 */
#include "render/audio_ring.h"

#include <algorithm>

namespace br {

AudioRing::AudioRing(size_t capacity) : buffer_(std::max<size_t>(capacity, 1)) {}

size_t AudioRing::write(const float* samples, size_t count) {
    std::lock_guard lock(mutex_);
    const size_t cap = buffer_.size();
    size_t n = std::min(count, cap - size_);
    size_t tail = (head_ + size_) % cap;
    // A block may wrap round the end: with capacity 8, head_ 6 and size_ 1, writing 3 samples puts
    // one at index 7 and two at the start.
    size_t first = std::min(n, cap - tail);
    std::copy_n(samples, first, buffer_.begin() + static_cast<std::ptrdiff_t>(tail));
    std::copy_n(samples + first, n - first, buffer_.begin());
    size_ += n;
    return n;
}

size_t AudioRing::read(float* out, size_t count) {
    std::lock_guard lock(mutex_);
    const size_t cap = buffer_.size();
    size_t n = std::min(count, size_);
    size_t first = std::min(n, cap - head_);
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(head_), first, out);
    std::copy_n(buffer_.begin(), n - first, out + first);
    head_ = (head_ + n) % cap;
    size_ -= n;
    return n;
}

size_t AudioRing::size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

void AudioRing::clear() {
    std::lock_guard lock(mutex_);
    head_ = size_ = 0;
}

}  // namespace br
