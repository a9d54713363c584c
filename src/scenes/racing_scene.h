#pragma once
// The race scene.

namespace br {

class Scene;

/// Builds the race scene's objects into `scene`.
void buildRacingScene(Scene& scene);

}  // namespace br
