/*
 * Builds one parentless full-screen panel that carries the SplashPanel component, then hangs the
 * logo and texts under it as children.
 */
#include "scenes/splash_scene.h"

#include "frontend/splash_panel.h"
#include "platform/core/scene.h"
#include "scenes/ui_helpers.h"

namespace br {

void buildSplashScene(Scene& /*scene*/) {
    GameObject* panel = ui::fullPanel("SplashPanel", nullptr, ui::colors::background);
    panel->addComponent<SplashPanel>();
    // Logo, title and tagline share one anchor, so they move together. Offsets are to centres: the
    // logo's lower edge is 140 - 55 = 85, above the title's top at 70.
    ui::icon("Logo", panel, ui::at({0.5f, 0.6f}, {0.0f, 140.0f}, {110.0f, 110.0f}), "steering_wheel",
             theme().coin);
    ui::label("Title", panel, ui::at({0.5f, 0.6f}, {0.0f, 0.0f}, {900.0f, 140.0f}), "BACKROAD", 96.0f)
        ->color = theme().coin;
    ui::label("Tagline", panel, ui::at({0.5f, 0.6f}, {0.0f, -90.0f}, {600.0f, 28.0f}),
              "OFF-ROAD TRUCK DRIVING", theme().fontSmall)
        ->color = theme().textMuted;
    // Anchored on its own at a fifth of the height, apart from the title group.
    ui::label("LoadingText", panel, ui::at({0.5f, 0.2f}, {0.0f, 0.0f}, {400.0f, 40.0f}), "Loading...");
}

}  // namespace br
