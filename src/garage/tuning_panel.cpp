/*
 * Binds four sliders to the matching fields of the current vehicle's MechanicTuning and prints the
 * resulting figures every frame. The tuning is not cached: each access goes through tuning(), so
 * listeners wired once in awake() follow a change of vehicle. show() carries values the other way,
 * from the tuning to the sliders.
 */
#include "garage/tuning_panel.h"

#include <cstdio>

#include "garage/mechanic_tuning.h"
#include "garage/player_customization.h"
#include "platform/core/game_object.h"

namespace br {

MechanicTuning* TuningPanel::tuning() {
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    return vehicle ? vehicle->getComponent<MechanicTuning>() : nullptr;
}

void TuningPanel::awake() {
    // The listener captures a member pointer, not an object, and looks the tuning up at each move;
    // without a vehicle the move is dropped.
    auto wire = [](Handle<Slider>& h, float MechanicTuning::*field) {
        if (Slider* s = h.get())
            s->addListener([field](float v) {
                if (MechanicTuning* t = tuning()) t->*field = v;
            });
    };
    wire(wheelRadius, &MechanicTuning::wheelRadius);
    wire(wheelOfset, &MechanicTuning::wheelOfset);
    wire(springLength, &MechanicTuning::springLength);
    wire(springStrength, &MechanicTuning::springStrength);
}

void TuningPanel::show() {
    MechanicTuning* t = tuning();
    if (!t) return;
    // Set without notifying, so showing a value does not run the listener that writes it back.
    if (Slider* s = wheelRadius.get()) s->setValueWithoutNotify(t->wheelRadius);
    if (Slider* s = wheelOfset.get()) s->setValueWithoutNotify(t->wheelOfset);
    if (Slider* s = springLength.get()) s->setValueWithoutNotify(t->springLength);
    if (Slider* s = springStrength.get()) s->setValueWithoutNotify(t->springStrength);
}

void TuningPanel::onEnable() { show(); }

void TuningPanel::update() {
    Text* text = readout.get();
    MechanicTuning* t = tuning();
    if (!text || !t) return;
    char line[160];
    // For travel and spring the max field is a span added to the minimum: minimum 0.1, maximum 0.3
    // and a slider at 1 print 0.40.
    std::snprintf(line, sizeof line, "Tyre %.2f m   Rim %+.2f m   Travel %.2f m   Spring %.0f N",
                  t->CurrentRadius(), t->maxOffset * t->wheelOfset,
                  t->minSpringLength + t->maxSpringLength * t->springLength,
                  t->minSpringStrength + t->maxSpringStrength * t->springStrength);
    text->setText(line);
}

void TuningPanel::SetDefaults() {
    if (MechanicTuning* t = tuning()) t->SetDefaults();
    show();
}

void TuningPanel::SaveSetting() {
    if (MechanicTuning* t = tuning()) t->SaveSetting();
}

}  // namespace br
