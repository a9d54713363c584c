#pragma once
// Ready-made sound objects for the scene builders, wired with the game's synthesised clips.
//
//   splash (and main menu) builder:  createSoundObject();
//   race scene builder:              createRaceSoundManager({.playMode = SoundManagers::PlayMode::Random});
//
// The first sound object created in a run is kept across scene loads; a copy made by a later scene
// removes itself when the scene starts, so every scene that must have the sound object may create one.

#include <string_view>

#include "audio/sound_managers.h"
#include "platform/core/game_object.h"

namespace br {

/// Names of the race scene's effect sounds (SoundManagers::PlaySound).
namespace raceSounds {
inline constexpr std::string_view kButtonClick = "ButtonClick";
inline constexpr std::string_view kCollision = "Collision";
}  // namespace raceSounds

/// Creates the sound object "SoundManager" at the root of the scene being built: the SoundManager with
/// its click source, the song player "gameSongs" with the five songs, and the inactive music holders
/// "mainMenuSound", "gamePlaySound" and "gamePlaySoundTrak" (each a looping source that plays while
/// active). With `gamePlay` it is a copy for a gameplay scene that is not kept across loads.
/// Returns the object (owned by its scene).
GameObject* createSoundObject(bool gamePlay = false);

struct RaceSoundOptions {
    SoundManagers::MusicStart musicStart = SoundManagers::MusicStart::Immediate;
    SoundManagers::PlayMode playMode = SoundManagers::PlayMode::Order;
    /// 0..1.
    float musicVolume = 0.25f;
};

/// Creates the race scene's "SoundManagers" object with its effects source, the race tracks, the
/// countdown, start, checkpoint and speed-trap sounds and the named effect sounds above. Returns the
/// object (owned by its scene).
GameObject* createRaceSoundManager(const RaceSoundOptions& options = {});

}  // namespace br
