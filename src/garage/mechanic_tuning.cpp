/*
 * Loads, applies and stores the suspension and wheel settings of one vehicle. The public fields
 * hold the wanted values and the temp fields the values last applied; update() compares the two,
 * so code that changes a setting just writes the field. awake() must run first, since it fills
 * both sets from the store.
 */
#include "garage/mechanic_tuning.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/vehicles/wheel_controller.h"
#include "progress/keys.h"

namespace br {
namespace {

PrefStore& store() { return Runtime::current().prefs(); }

}  // namespace

// Sets the radius on the wheel data, the controller and the visual together so that they agree.
// The default 0.4 + 0.5 * 0.2 gives 0.5 m and a visual scale of 0.5.
void MechanicTuning::applyRadius(WheelController& wc, bool restart) const {
    const float r = CurrentRadius();
    wc.wheel.tireRadius = r;
    wc.setRadius(r);
    if (restart) {
        wc.wheel.resetSettings(wc);
        wc.restart();
    }
    if (GameObject* visual = wc.visual()) visual->transform().setLocalScale(glm::vec3(r));
}

void MechanicTuning::awake() {
    const std::string& k = MDefault.KEY;
    wheelRadius = store().getFloat(keys::wheelRadius(k), MDefault.wheelRadius);
    springLength = store().getFloat(keys::springLength(k), MDefault.springLength);
    springStrength = store().getFloat(keys::springStrength(k), MDefault.springStrength);
    wheelOfset = store().getFloat(keys::wheelOfset(k), MDefault.wheelOfset);
    // Matching copies keep the first update() from applying everything again with a wheel restart.
    tempRadius = wheelRadius;
    tempSpringLength = springLength;
    tempSpringStrength = springStrength;
    tempWheelOffse = wheelOfset;
    for (auto& h : Wc) {
        WheelController* wc = h.get();
        if (!wc) continue;
        applyRadius(*wc, false);
        // A value of 0.5 with the default range gives 0.2 + 0.3 * 0.5 = 0.35 m.
        wc->setSpringLength(minSpringLength + maxSpringLength * springLength);
        wc->setSpringMaxForce(minSpringStrength + maxSpringStrength * springStrength);
        wc->setRimOffset(maxOffset * wheelOfset);
    }
}

void MechanicTuning::update() {
    // Exact comparisons: any change at all, from any source, is applied.
    const bool radius = wheelRadius != tempRadius;
    const bool length = springLength != tempSpringLength;
    const bool strength = springStrength != tempSpringStrength;
    const bool offset = wheelOfset != tempWheelOffse;
    if (!radius && !length && !strength && !offset) return;
    // The flags were taken beforehand, so updating the copies here still lets every wheel in the
    // list receive the change.
    tempRadius = wheelRadius;
    tempSpringLength = springLength;
    tempSpringStrength = springStrength;
    tempWheelOffse = wheelOfset;
    for (auto& h : Wc) {
        WheelController* wc = h.get();
        if (!wc) continue;
        // Only a radius change restarts the wheel; the other settings go straight to the running
        // controller.
        if (radius) applyRadius(*wc, true);
        if (length) wc->setSpringLength(minSpringLength + maxSpringLength * springLength);
        if (strength) wc->setSpringMaxForce(minSpringStrength + maxSpringStrength * springStrength);
        if (offset) wc->setRimOffset(maxOffset * wheelOfset);
    }
}

void MechanicTuning::SetDefaults() {
    const std::string& k = MDefault.KEY;
    store().setFloat(keys::wheelRadius(k), MDefault.wheelRadius);
    store().setFloat(keys::springLength(k), MDefault.springLength);
    store().setFloat(keys::springStrength(k), MDefault.springStrength);
    store().setFloat(keys::wheelOfset(k), MDefault.wheelOfset);
    // The temp copies are left alone on purpose of the comparison: the difference is what makes
    // update() apply these values.
    wheelRadius = MDefault.wheelRadius;
    springLength = MDefault.springLength;
    springStrength = MDefault.springStrength;
    wheelOfset = MDefault.wheelOfset;
}

// Changes made to the fields last beyond this vehicle object only once they are written here.
void MechanicTuning::SaveSetting() {
    const std::string& k = MDefault.KEY;
    store().setFloat(keys::wheelRadius(k), wheelRadius);
    store().setFloat(keys::springLength(k), springLength);
    store().setFloat(keys::springStrength(k), springStrength);
    store().setFloat(keys::wheelOfset(k), wheelOfset);
}

}  // namespace br
