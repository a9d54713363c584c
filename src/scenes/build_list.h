#pragma once
// The build list: every scene of the game at its build index.

namespace br {

class SceneManager;

/// Adds the game's scenes to `scenes`, in build order: Splash 0, MainMenu 1, PlayerSelection 2,
/// LevelSelection 3, Gameplay 4, Racing 5. Call once, on an empty build list.
void registerScenes(SceneManager& scenes);

}  // namespace br
