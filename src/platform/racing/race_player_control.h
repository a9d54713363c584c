#pragma once
// The racing kit's player control, on the player's vehicle beside its car controller, car input and race
// statistics: it keeps the player's hands off the car until the race starts and after it has finished,
// and can hand the driving to an AI driver on the same vehicle (autopilot, for demos and tests).

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class GameObject;

class RacePlayerControl : public Component {
  public:
    /// The AI driver on this vehicle drives instead of the player.
    bool autopilot = false;

    /// True while the player's input reaches the car.
    bool playerDriving() const { return playerDriving_; }

    void update() override;
    void onDisable() override;

  private:
    bool playerDriving_ = false;
};

/// The racing kit's opponent controller: the race's AI opponents and the AI jeep, an extra opponent
/// that waits, inactive, until something (a trigger of the level) sends it out.
class RaceOpponents : public Component {
  public:
    /// The AI jeep object; activating it lets it drive.
    Handle<GameObject> JeepAi;

    /// Activates the AI jeep (nothing when there is none).
    void activateJeep();
};

}  // namespace br
