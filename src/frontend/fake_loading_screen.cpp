/*
 * Empties the bar on enable, then advances it each frame by the shared loading_bar rule and opens
 * Screen when it is full.
 */
#include "frontend/fake_loading_screen.h"

#include "frontend/fake_loading_scene.h"

namespace br {

void FakeLoadingScreen::onEnable() {
    if (Image* bar = filBar.get())
        bar->setFillAmount(0.0f);
    else
        loading_bar::reportMissingBar(*this, "FakeLoadingScreen");
}

void FakeLoadingScreen::update() {
    Image* bar = filBar.get();
    if (!bar) return;
    loading_bar::advance(*bar);
    const float fill = bar->fillAmount();
    if (fill >= loading_bar::kSwitchMark && !medium) medium = true;
    // onEnable leaves oneTime alone, so enabling again refills the bar without activating Screen
    // again.
    if (fill >= 1.0f && !oneTime) {
        if (GameObject* screen = Screen.get()) screen->setActive(true);
        oneTime = true;
    }
}

}  // namespace br
