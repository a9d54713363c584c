#pragma once
// The game's one persistent sound object: the button-click sound every screen plays, the three music
// holders (menu, mission gameplay, race gameplay) switched by activating one of them, and a small song
// player stepping through a fixed playlist. The first instance wins and survives scene loads; a copy
// placed in a later scene removes itself.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace br {

class SoundManager : public Component {
  public:
    /// Index that backward() wraps to from the first song: the playlist's fifth song, whatever its length.
    static constexpr int kBackwardWrapIndex = 4;

    /// The registered instance of the current runtime, or null before one was created (or after it went).
    static SoundManager* instance();
    /// Plays the registered instance's button sound once; does nothing without an instance.
    static void playButtonClick();

    // Set by the scene.
    AudioClipPtr buttonMainSound;
    /// Plays button clicks as one-shots.
    Handle<AudioSource> soundSource;
    /// Holders of the menu, race-gameplay and mission-gameplay music: their sources play while active.
    Handle<GameObject> mainMenuSound;
    Handle<GameObject> gamePlaySoundTrak;
    Handle<GameObject> gamePlaySound;
    /// The song player and its playlist (five songs).
    Handle<AudioSource> gameSongs;
    std::vector<AudioClipPtr> allSongs;
    /// A copy placed directly in a gameplay scene: it is not kept across scene loads.
    bool gamePlay = false;

    void playMainMenuSound();
    void playGamePlaySound();
    /// Activates the race music holder only; the others stay as they are.
    void playGamePlaySoundTrak();
    /// Plays `clip` once on soundSource (overlapping plays allowed).
    void onButtonClickSound(const AudioClipPtr& clip);

    /// Plays the current song of the playlist on gameSongs.
    void playSong();
    void stopSong();
    /// Next song, wrapping to the first.
    void forward();
    /// Previous song, wrapping to index 4 (the last song when the list is shorter).
    void backward();
    /// Index of the current song in allSongs.
    int songId() const { return songId_; }

    void awake() override;
    void start() override;

  private:
    void playCurrent(const char* caller);

    int songId_ = 0;
};

}  // namespace br
