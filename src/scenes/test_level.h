#pragma once
// A small driving level built in code for trying the physics: flat ground, a few loose boxes, a ramp and
// the player's truck with a follow camera.

namespace br {

class Scene;

/// Builds the test level's objects into `scene`.
void buildTestLevel(Scene& scene);

}  // namespace br
