#pragma once
// The vehicle selection scene.

namespace br {

class Scene;

/// Builds the vehicle selection scene's objects into `scene`.
void buildPlayerSelectionScene(Scene& scene);

}  // namespace br
