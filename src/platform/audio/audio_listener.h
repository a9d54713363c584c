#pragma once
// The audio listener: a component that marks where the player hears from (usually on the camera), and
// the global listener volume and pause of the current runtime.

#include "platform/core/component.h"

namespace br {

class AudioListener : public Component {
  public:
    /// Master volume, 0..1, applied to every source.
    static float volume();
    /// Clamped to 0..1; a non-finite value is logged and ignored.
    static void setVolume(float volume);
    /// While paused no source advances and nothing is heard; sources keep reporting isPlaying.
    static bool paused();
    static void setPaused(bool paused);

    void onEnable() override;
    void onDisable() override;
};

}  // namespace br
