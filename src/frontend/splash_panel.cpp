/*
 * Starts a routine that waits kSplashSeconds and then requests the main menu.
 */
#include "frontend/splash_panel.h"

#include "frontend/scenes.h"

namespace br {

void SplashPanel::start() { startRoutine(loadMainMenu()); }

Routine SplashPanel::loadMainMenu() {
    co_await wait(kSplashSeconds);
    loadScene(Scenes::MainMenu);
}

}  // namespace br
