/*
 * Recomputes the route's goal on every update and hands it to the map line, if there is one; only
 * the coupling event and its finish target are remembered between frames.
 */
#include "missions/mission_route.h"

#include "missions/map_line.h"
#include "missions/mission_scripts.h"
#include "missions/trailer_coupling.h"
#include "platform/core/game_object.h"

namespace br {

void MissionRoute::onEnable() { Dorse::_Mission_OnStart().add(this, &MissionRoute::Dorse__Mission_OnStart); }

void MissionRoute::onDisable() {
    Dorse::_Mission_OnStart().remove(this, &MissionRoute::Dorse__Mission_OnStart);
}

void MissionRoute::Dorse__Mission_OnStart(int, GameObject* finishTarget) {
    finish_ = finishTarget;
    coupled_ = true;
    if (GameObject* p = pickupOnCoupling.get()) p->setActive(true);
}

GameObject* MissionRoute::goal() const {
    levelTask* t = task.get();
    if (!t || !t->isActiveAndEnabled() || t->taskNumber >= 2) return nullptr;
    if (coupled_) return finish_.get() ? finish_.get() : t->point2.get();
    // Until the coupling, a set trailer outranks the pick-up; without one, loaded() chooses
    // between point1 and point2.
    if (trailer.get()) return trailer.get();
    return t->loaded() ? t->point2.get() : t->point1.get();
}

void MissionRoute::update() {
    if (MapLine* line = MapLine::instance()) line->target = goal();
}

}  // namespace br
