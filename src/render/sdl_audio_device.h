#pragma once
// The game's sound through an SDL2 audio device: the game thread mixes into an AudioFeed once per frame
// and SDL's audio thread drains it from the device callback.

#include <SDL.h>

#include <memory>
#include <vector>

#include "render/audio_feed.h"

namespace br {

class SdlAudioDevice {
  public:
    /// Opens the default output device (float samples, the device's rate and channels). The SDL audio
    /// subsystem must be initialised; `ok()` is false (and a warning logged) when no device opens.
    SdlAudioDevice();
    /// Closes the device; the callback has returned for good once this is done.
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool ok() const { return device_ != 0; }
    /// Game thread, once per frame: what is heard now (AudioSystem::voices()) and the frame's seconds.
    void update(const std::vector<ActiveVoice>& voices, double frameSeconds);
    /// The feed the callback drains (null when no device opened).
    AudioFeed* feed() { return feed_.get(); }

  private:
    static void callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<AudioFeed> feed_;
};

}  // namespace br
