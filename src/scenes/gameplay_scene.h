#pragma once
// The mission gameplay scene.

namespace br {

class Scene;

/// Builds the mission gameplay scene's objects into `scene`.
void buildGameplayScene(Scene& scene);

}  // namespace br
