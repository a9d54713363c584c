#include "scenes/build_list.h"

#include "frontend/scenes.h"
#include "platform/core/scene.h"
#include "scenes/free_drive_level.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_selection_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/player_selection_scene.h"
#include "scenes/racing_scene.h"
#include "scenes/splash_scene.h"

namespace br {

void registerScenes(SceneManager& scenes) {
    // The order is the build index; the names are what loading screens carry.
    scenes.addToBuild(std::string(sceneName(Scenes::Splash)), buildSplashScene);
    scenes.addToBuild(std::string(sceneName(Scenes::MainMenu)), buildMainMenuScene);
    scenes.addToBuild(std::string(sceneName(Scenes::PlayerSelection)), buildPlayerSelectionScene);
    scenes.addToBuild(std::string(sceneName(Scenes::LevelSelection)), buildLevelSelectionScene);
    scenes.addToBuild(std::string(sceneName(Scenes::Gameplay)), buildGameplayScene);
    scenes.addToBuild(std::string(kRacingScene), buildRacingScene);
    // A world to drive around in without a mission (backroad --world NAME opens it).
    scenes.addToBuild(std::string(kFreeDriveScene),
                      [](Scene&) { buildFreeDriveLevel(FreeDriveScene::Gameplay); });
}

}  // namespace br
