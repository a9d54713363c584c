#pragma once
// The main menu scene.

namespace br {

class Scene;

/// Builds the main menu scene's objects into `scene`.
void buildMainMenuScene(Scene& scene);

}  // namespace br
