#pragma once
// The racing kit's record of one racer, on the racer's vehicle: where it stands in the race, kept up to
// date by the race manager after every physics step.

#include <string>

#include "platform/core/component.h"

namespace br {

class RaceStatistics : public Component {
  public:
    /// Shown in results and the HUD.
    std::string racerName = "Racer";
    /// The player's vehicle: the race ends for the scene when this racer finishes.
    bool isPlayer = false;

    /// Place in the race: 1 is first. 0 until the racer has been ranked once.
    int rank = 0;
    /// Laps completed.
    int lapsDone = 0;
    /// Index of the next checkpoint to pass on the current lap.
    int nextCheckpoint = 0;
    /// Checkpoints passed since the start, over every lap.
    int checkpointsPassed = 0;
    bool finished = false;
    /// Seconds of race time when the racer crossed the finish (valid once finished).
    float finishTime = 0.0f;
    /// Metres to the next checkpoint at the last step.
    float distanceToNext = 0.0f;
    /// Highest speed measured by a speed trap, km/h.
    float bestTrapSpeed = 0.0f;
    /// The racer may drive: set by the race manager (held during the countdown).
    bool canDrive = false;
};

}  // namespace br
