#include "scenes/racing_scene.h"

#include "platform/core/scene.h"
#include "scenes/free_drive_level.h"

namespace br {

// Free driving until the race manager takes the scene over.
void buildRacingScene(Scene& /*scene*/) { buildFreeDriveLevel(FreeDriveScene::Racing); }

}  // namespace br
