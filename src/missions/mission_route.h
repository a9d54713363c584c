#pragma once
// Where the route line of a mission level leads: nowhere until the task starts (the player is in the
// truck), then to the pick-up and, once loaded, to the destination; nowhere after it. In a trailer level
// it leads first to the trailer; coupling it (the trailer's `_Mission_OnStart`) opens the pick-up volume
// waiting at the trailer, so the load counts only when the trailer hangs on the hitch, and the line then
// leads to the trailer mission's finish target.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class levelTask;

class MissionRoute : public Copyable<MissionRoute> {
  public:
    Handle<levelTask> task;
    /// Trailer levels: where the truck couples, and the pick-up volume kept hidden until it has.
    Handle<GameObject> trailer;
    Handle<GameObject> pickupOnCoupling;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    /// The trailer was coupled: from now on the way leads to `finishTarget`.
    void Dorse__Mission_OnStart(int missionId, GameObject* finishTarget);
    /// What the route line leads to now, or null.
    GameObject* goal() const;

  private:
    Handle<GameObject> finish_;
    bool coupled_ = false;
};

}  // namespace br
