#pragma once
// What the sound device plays: every frame the game thread hands over the voices heard now (with their
// final gains), the feed mixes them ahead with mixVoices into a queue, and the device's thread drains
// the queue. Play positions are the feed's own, so a voice sounds continuous even though each frame's
// snapshot is taken at a slightly different moment; gains and loop flags follow the game every frame.

#include <cstddef>
#include <vector>

#include "platform/audio/audio_mix.h"
#include "render/audio_ring.h"

namespace br {

class AudioFeed {
  public:
    /// Output of `sampleRate` Hz with `channels` interleaved channels (both at least 1).
    AudioFeed(int sampleRate, int channels);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    /// Game thread, once per frame: takes the voices heard now and tops the queue up to a little more
    /// than the frame's length `frameSeconds` (between 50 and 250 ms) of mixed sound.
    void update(const std::vector<ActiveVoice>& voices, double frameSeconds);
    /// Device thread: fills `count` samples of `out`; silence where the queue runs dry.
    void fill(float* out, size_t count);
    /// Samples mixed and waiting.
    size_t queued() const { return ring_.size(); }
    /// Voices the feed is playing.
    size_t voiceCount() const { return voices_.size(); }

  private:
    void sync(const std::vector<ActiveVoice>& voices);

    int sampleRate_;
    int channels_;
    std::vector<ActiveVoice> voices_;
    std::vector<float> scratch_;
    AudioRing ring_;
};

}  // namespace br
