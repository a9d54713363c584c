#include "scenes/splash_scene.h"

#include "frontend/splash_panel.h"
#include "platform/core/scene.h"
#include "scenes/ui_helpers.h"

namespace br {

void buildSplashScene(Scene& /*scene*/) {
    GameObject* panel = ui::fullPanel("SplashPanel", nullptr, ui::colors::background);
    panel->addComponent<SplashPanel>();
    ui::label("Title", panel, ui::at({0.5f, 0.6f}, {0.0f, 0.0f}, {900.0f, 140.0f}), "BACKROAD", 96.0f);
    ui::label("LoadingText", panel, ui::at({0.5f, 0.2f}, {0.0f, 0.0f}, {400.0f, 40.0f}), "Loading...");
}

}  // namespace br
