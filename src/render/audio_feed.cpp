/*
 * Keeps mixed sound queued between two threads: update mixes only what the queue lacks, and fill
 * drains it, so a late frame turns silent only once the queue is empty.
 */
#include "render/audio_feed.h"

#include <algorithm>
#include <cmath>

namespace br {
namespace {
constexpr double kMinAhead = 0.05;
constexpr double kMaxAhead = 0.25;
}  // namespace

// Room for twice the longest lead, so topping up to 250 ms never drops samples.
AudioFeed::AudioFeed(int sampleRate, int channels)
    : mixer_(sampleRate, channels),
      ring_(static_cast<size_t>(std::ceil(kMaxAhead * 2.0 * mixer_.sampleRate())) *
            static_cast<size_t>(mixer_.channels())) {}

void AudioFeed::update(const std::vector<ActiveVoice>& voices, double frameSeconds) {
    mixer_.setVoices(voices);
    // A 16 ms frame gives 40 ms, raised to 50; a 40 ms frame gives 100. NaN or infinity takes the
    // minimum.
    double ahead =
        std::isfinite(frameSeconds) ? std::clamp(frameSeconds * 2.5, kMinAhead, kMaxAhead) : kMinAhead;
    const size_t ch = static_cast<size_t>(mixer_.channels());
    const size_t want = static_cast<size_t>(ahead * mixer_.sampleRate());
    const size_t have = ring_.size() / ch;
    if (have >= want) return;
    const size_t frames = want - have;
    scratch_.resize(frames * ch);
    mixer_.mix(scratch_.data(), static_cast<int>(frames));
    ring_.write(scratch_.data(), scratch_.size());
}

void AudioFeed::fill(float* out, size_t count) {
    size_t got = ring_.read(out, count);
    std::fill(out + got, out + count, 0.0f);
}

}  // namespace br
