#pragma once
// The scenes of the build and their names. The race scene has no index here: screens reach it only
// through a loading screen that names it.

#include <array>
#include <string_view>

namespace br {

/// Build indices of the scenes.
enum class Scenes { Splash = 0, MainMenu = 1, PlayerSelection = 2, LevelSelection = 3, Gameplay = 4 };

/// Scene names by build index, Scenes first, then the race scene.
inline constexpr std::array<std::string_view, 6> kSceneNames = {
    "Splash", "MainMenu", "PlayerSelection", "LevelSelection", "Gameplay", "Racing"};
/// The race scene, the last of the build.
inline constexpr std::string_view kRacingScene = kSceneNames[5];

constexpr int buildIndex(Scenes scene) { return static_cast<int>(scene); }
constexpr std::string_view sceneName(Scenes scene) { return kSceneNames[static_cast<size_t>(scene)]; }

/// Requests a load of `scene` at the end of the frame.
void loadScene(Scenes scene);

}  // namespace br
