#pragma once
// The mode and level selection scene.

namespace br {

class Scene;

/// Builds the mode and level selection scene's objects into `scene`.
void buildLevelSelectionScene(Scene& scene);

}  // namespace br
