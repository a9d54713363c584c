#include "scenes/level_selection_scene.h"

#include "platform/core/scene.h"

namespace br {

// Empty for now: the build list already needs the scene at its index and under its name.
void buildLevelSelectionScene(Scene& /*scene*/) {}

}  // namespace br
