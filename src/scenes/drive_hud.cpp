/*
 * Creates the widgets for gear, engine speed and reverse, and refreshes them from the car on each
 * update. buildDriveHud stores the car and the widgets in a DriveHud as handles, and update checks
 * each handle before use, so a widget that is gone is skipped and a missing car leaves the last
 * readings standing.
 */
#include "scenes/drive_hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "scenes/ui_helpers.h"

namespace br {

void DriveHud::update() {
    CarController* c = car.get();
    if (!c) return;
    const int gear = c->gear();
    if (Text* t = gearText.get()) t->setText(gearName(gear));
    // Rounding a NaN or an infinity to an integer has no defined result, so such a reading counts
    // as 0 for the text, the bar and its colour.
    const float rpm = std::isfinite(c->engineRpm()) ? c->engineRpm() : 0.0f;
    // 3449 rpm becomes 34.49, rounds to 34 and shows as 3400; 3450 shows as 3500.
    if (Text* t = rpmText.get()) t->setText(std::to_string(std::lround(rpm / 100.0f) * 100) + " rpm");
    if (Image* bar = rpmBar.get()) {
        const float limiter = c->drivetrain.engine.limiterRpm;
        // A limiter of zero would divide by zero and a negative one would turn the fraction
        // negative, so the bar stays empty for both.
        bar->setFillAmount(limiter > 0.0f ? rpm / limiter : 0.0f);
        // Red over the redline, as on a rev counter.
        bar->color =
            rpm >= c->drivetrain.engine.redlineRpm ? Color{0.90f, 0.20f, 0.15f, 1.0f} : ui::colors::bar;
    }
    // setActive is called just when the state changes, not on each update.
    if (GameObject* marker = reverseMarker.get())
        if (marker->activeSelf() != (gear < 0)) marker->setActive(gear < 0);
}

DriveHud* buildDriveHud(GameObject* hud, CarController* car) {
    using ui::at;
    constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.45f};
    auto* readout = hud->addComponent<DriveHud>();
    readout->car = car;

    GameObject* gearPanel = ui::panel(
        "GearPanel", hud, at({0.5f, 0.0f}, {175.0f, 50.0f + kBannerClearance}, {100.0f, 76.0f}), kShade);
    auto* gear = ui::fullWidget("GearText", gearPanel)->addComponent<Text>();
    gear->setText("N");
    gear->fontSize = 48.0f;
    readout->gearText = gear;

    GameObject* rpmPanel = ui::panel(
        "RpmPanel", hud, at({0.5f, 0.0f}, {-200.0f, 50.0f + kBannerClearance}, {150.0f, 76.0f}), kShade);
    readout->rpmText =
        ui::label("RpmText", rpmPanel, at({0.5f, 1.0f}, {0.0f, -24.0f}, {140.0f, 38.0f}), "0 rpm", 24.0f);
    GameObject* track =
        ui::panel("RpmTrack", rpmPanel, at({0.5f, 0.0f}, {0.0f, 17.0f}, {130.0f, 14.0f}), ui::colors::idle);
    auto* bar = ui::fullPanel("RpmBar", track, ui::colors::bar)->getComponent<Image>();
    bar->filled = true;
    bar->setFillAmount(0.0f);
    readout->rpmBar = bar;

    GameObject* reverse =
        ui::panel("ReverseMarker", hud, at({0.5f, 0.0f}, {0.0f, 122.0f + kBannerClearance}, {160.0f, 34.0f}),
                  {0.85f, 0.15f, 0.12f, 0.85f});
    auto* caption = ui::fullWidget("ReverseText", reverse)->addComponent<Text>();
    caption->setText("REVERSE");
    caption->fontSize = 22.0f;
    reverse->setActive(false);
    readout->reverseMarker = reverse;
    return readout;
}

}  // namespace br
