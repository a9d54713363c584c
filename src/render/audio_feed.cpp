/*
 * Keeps its own list of voices and mixes them ahead of the device. update first matches the list
 * to the game's snapshot through sync, then mixes only the frames the queue lacks, and fill drains
 * them on the other thread. The ring is the one thing both threads touch.
 */
#include "render/audio_feed.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace br {
namespace {
constexpr double kMinAhead = 0.05;
constexpr double kMaxAhead = 0.25;
}  // namespace

// The ring holds twice the longest lead, 24000 frames at 48 kHz, while update tops up to 12000 at
// most, so its writes fit.
AudioFeed::AudioFeed(int sampleRate, int channels)
    : sampleRate_(std::max(sampleRate, 1)),
      channels_(std::max(channels, 1)),
      ring_(static_cast<size_t>(std::ceil(kMaxAhead * 2.0 * sampleRate_)) * static_cast<size_t>(channels_)) {}

void AudioFeed::sync(const std::vector<ActiveVoice>& voices) {
    std::unordered_map<uint64_t, const ActiveVoice*> now;
    for (const ActiveVoice& v : voices) now.emplace(v.id, &v);
    // Voices the game no longer plays stop; the ones it still plays keep the feed's position.
    std::erase_if(voices_, [&](const ActiveVoice& v) { return !now.count(v.id); });
    for (ActiveVoice& v : voices_) {
        const ActiveVoice& g = *now.at(v.id);
        v.gain = g.gain;
        v.pitch = g.pitch;
        v.loop = g.loop;
        v.clip = g.clip;
        // What remains in the map after this loop are the new voices, appended below with the
        // snapshot's position.
        now.erase(v.id);
    }
    for (const ActiveVoice& v : voices)
        if (now.count(v.id)) voices_.push_back(v);
}

void AudioFeed::update(const std::vector<ActiveVoice>& voices, double frameSeconds) {
    sync(voices);
    double ahead =
        std::isfinite(frameSeconds) ? std::clamp(frameSeconds * 2.5, kMinAhead, kMaxAhead) : kMinAhead;
    const size_t ch = static_cast<size_t>(channels_);
    const size_t want = static_cast<size_t>(ahead * sampleRate_);
    const size_t have = ring_.size() / ch;
    if (have >= want) return;
    const size_t frames = want - have;
    scratch_.resize(frames * ch);
    mixVoices(voices_, scratch_.data(), static_cast<int>(frames), channels_, sampleRate_);
    ring_.write(scratch_.data(), scratch_.size());
}

void AudioFeed::fill(float* out, size_t count) {
    size_t got = ring_.read(out, count);
    std::fill(out + got, out + count, 0.0f);
}

}  // namespace br
