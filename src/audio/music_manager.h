#pragma once
// Song-player buttons for any scene: each operation forwards to the persistent SoundManager, so the
// buttons never refer to that object themselves.

#include "platform/core/component.h"

namespace br {

class MusicManager : public Component {
  public:
    // Without a registered SoundManager each logs a warning and does nothing.
    void playSong();
    void stopSong();
    void forward();
    void backward();
};

}  // namespace br
