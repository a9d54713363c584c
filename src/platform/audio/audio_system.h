#pragma once
// The per-runtime audio system and null backend. It knows every enabled AudioSource and AudioListener,
// holds the listener's volume and pause, and every frame advances each playing source by the frame's
// unscaled time (so clips end on the game's clock, also at time scale 0, but not while the listener is
// paused). A sound device does not touch sources: it takes voices() on the game thread and mixes that
// snapshot on its own thread with mixVoices (audio_mix.h).

#include <glm/glm.hpp>
#include <vector>

#include "platform/audio/audio_mix.h"
#include "platform/core/object.h"

namespace br {

class AudioListener;
class AudioSource;
class Runtime;

class AudioSystem {
  public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The current runtime's audio system (made on first use).
    static AudioSystem& get();

    /// Listener (master) volume, 0..1.
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float volume);
    bool listenerPaused() const { return listenerPaused_; }
    void setListenerPaused(bool paused) { listenerPaused_ = paused; }
    /// World position of the first enabled AudioListener; the origin when there is none.
    glm::vec3 listenerPosition() const;

    /// Advances every playing source by `seconds` of playback, unless the listener is paused. The runtime
    /// calls this at the end of every frame with the frame's unscaled time.
    void advance(double seconds);
    /// Everything that is heard now, with final gains; empty while the listener is paused.
    std::vector<ActiveVoice> voices() const;
    /// Enabled sources that are playing (one-shots count).
    size_t playingSourceCount() const;

    /// A fresh voice id, unique in the process.
    static uint64_t newVoiceId();

    // Internal: sources and listeners register while they are enabled.
    void addSource(AudioSource* s);
    void removeSource(AudioSource* s);
    void addListener(AudioListener* l);
    void removeListener(AudioListener* l);

  private:
    Runtime* runtime_;
    int hook_ = 0;
    std::vector<Handle<AudioSource>> sources_;
    std::vector<Handle<AudioListener>> listeners_;
    float listenerVolume_ = 1.0f;
    bool listenerPaused_ = false;
};

}  // namespace br
