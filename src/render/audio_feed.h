#pragma once
// What the sound device plays: every frame the game thread hands over the voices heard now (with their
// final gains), the feed's AudioMixer mixes them ahead into a queue, and the device's thread drains the
// queue. Play positions are the mixer's own, so a voice sounds continuous even though each frame's
// snapshot is taken at a slightly different moment; gains, pans and pitches glide to the game's.

#include <cstddef>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "render/audio_ring.h"

namespace br {

class AudioFeed {
  public:
    /// Output of `sampleRate` Hz with `channels` interleaved channels (both at least 1).
    AudioFeed(int sampleRate, int channels);

    int sampleRate() const { return mixer_.sampleRate(); }
    int channels() const { return mixer_.channels(); }

    /// Game thread, once per frame: takes the voices heard now and tops the queue up to a little more
    /// than the frame's length `frameSeconds` (between 50 and 250 ms) of mixed sound.
    void update(const std::vector<ActiveVoice>& voices, double frameSeconds);
    /// Device thread: fills `count` samples of `out`; silence where the queue runs dry.
    void fill(float* out, size_t count);
    /// Samples mixed and waiting.
    size_t queued() const { return ring_.size(); }
    /// Voices the feed is playing (those fading out included).
    size_t voiceCount() const { return mixer_.voiceCount(); }

  private:
    AudioMixer mixer_;
    std::vector<float> scratch_;
    AudioRing ring_;
};

}  // namespace br
