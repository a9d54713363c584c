#pragma once
// The game's own sounds, made in code so the game needs no sound files: a per-runtime library of named
// clips, each synthesised the first time it is asked for (or all at once by preload at start-up) and
// then shared.

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace br {

namespace clips {
inline constexpr std::string_view kClick = "click";
/// The song player's playlist.
inline constexpr std::array<std::string_view, 5> kSongs = {"song0", "song1", "song2", "song3", "song4"};
inline constexpr std::string_view kMenuLoop = "menuLoop";
inline constexpr std::string_view kGameplayLoop = "gameplayLoop";
inline constexpr std::string_view kRaceLoop = "raceLoop";
/// Background tracks of the race scenes.
inline constexpr std::array<std::string_view, 3> kRaceTracks = {"raceTrack0", "raceTrack1", "raceTrack2"};
inline constexpr std::string_view kCountdown = "countdown";
inline constexpr std::string_view kRaceStart = "raceStart";
inline constexpr std::string_view kCheckpoint = "checkpoint";
inline constexpr std::string_view kSpeedTrap = "speedTrap";
inline constexpr std::string_view kCollision = "collision";
/// The mission truck's idle rumble while its task runs (a seamless loop).
inline constexpr std::string_view kTruckRumble = "truckRumble";
}  // namespace clips

class GameClips {
  public:
    /// The current runtime's library.
    static GameClips& get();

    /// The clip called `name` (see br::clips), made on first use; null, with a warning, for an unknown
    /// name. The library keeps a reference; callers share the clip.
    AudioClipPtr clip(std::string_view name);
    /// Makes every clip now (start-up), so no frame pays for it later.
    void preload();
    /// Every name the library can make.
    static const std::vector<std::string_view>& names();

  private:
    std::map<std::string, AudioClipPtr, std::less<>> made_;
};

/// Shorthand for GameClips::get().clip(name).
AudioClipPtr gameClip(std::string_view name);

}  // namespace br
