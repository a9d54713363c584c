#include "scenes/gameplay_scene.h"

#include "platform/core/scene.h"
#include "scenes/free_drive_level.h"

namespace br {

// Free driving until the mission controller and its scripts take the scene over.
void buildGameplayScene(Scene& /*scene*/) { buildFreeDriveLevel(FreeDriveScene::Gameplay); }

}  // namespace br
