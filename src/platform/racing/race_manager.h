#pragma once
// The racing kit's race manager: a start countdown, checkpoints passed in order, laps, the ranking of the
// racers, and events for whoever presents the race (sounds, HUD, result panels).
//
// A checkpoint is a gate: a line `halfWidth` metres to each side of its centre, across `direction`. A
// racer passes it when its position goes from behind the gate to in front of it between two steps, within
// the width (and a little more, so a car scraping the post still counts). Only the racer's next
// checkpoint counts; the last checkpoint of the list ends a lap. A racer that has done `laps` laps has
// finished. Racers may start anywhere behind checkpoint 0: a loop's grid just behind the finish line is
// fine, since that gate is not their next one at the start.
//
// Ranking, after every step: until the start, the grid order (the order the racers were added, front row
// first); then finished racers in the order they finished, then the others by checkpoints passed (more is
// better) and distance to their next checkpoint (less is better), measured along the course's line when
// the race has one (so that a racer behind in a hairpin is not ahead by a straight line).

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/racing/course_line.h"

namespace br {

class RaceStatistics;

struct RaceCheckpoint {
    /// World position of the gate's centre, metres.
    glm::vec3 position{0.0f};
    /// The direction racers cross it in (only x and z count).
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    /// Metres from the centre to each side.
    float halfWidth = 10.0f;
    /// A speed trap raises speedTrap with the racer's speed instead of checkpointPassed.
    bool speedTrap = false;
};

class RaceManager : public Component {
  public:
    enum class State { Waiting, Countdown, Racing, Finished };

    /// Set by the scene.
    std::vector<RaceCheckpoint> checkpoints;
    /// In grid order, front row first.
    std::vector<Handle<RaceStatistics>> racers;
    /// The course's centre line, when it has one: distances to checkpoints are measured along it.
    CourseLine course;
    /// Laps to finish (at least 1).
    int laps = 1;
    /// Seconds of countdown before the start; ticks are raised at every whole second left.
    float countdownSeconds = 3.0f;
    /// Starts the countdown when the scene starts; otherwise call beginCountdown().
    bool countdownOnStart = true;

    /// The countdown began (music that starts before the countdown listens here).
    Event<> countdownStarted;
    /// Whole seconds left (3, 2, 1 for a three-second countdown).
    Event<int> countdownTick;
    /// The racers were released.
    Event<> raceStarted;
    /// Racer number (position in `racers`) and the checkpoint it passed.
    Event<int, int> checkpointPassed;
    /// Racer number and its speed through the trap, km/h.
    Event<int, float> speedTrap;
    /// Racer number and the lap it completed (1-based), raised before racerFinished on the last lap.
    Event<int, int> lapCompleted;
    /// Racer number; its statistics hold its finish time and final rank.
    Event<int> racerFinished;
    /// The player finished (or, in a race without a player, every racer did). Raised once.
    Event<> raceEnded;

    State state() const { return state_; }
    /// Seconds left of the countdown (0 outside it).
    float countdownLeft() const { return state_ == State::Countdown ? countdownLeft_ : 0.0f; }
    /// Seconds since the start; racers that finish later get later times.
    float raceTime() const { return raceTime_; }
    /// Number of racers that have finished.
    int finishedCount() const { return finishedCount_; }
    /// The racer of the given number, or null when it is gone.
    RaceStatistics* racer(int number) const;
    /// The player's statistics, or null.
    RaceStatistics* player() const;

    /// Adds a racer (not owned); returns its number.
    int addRacer(RaceStatistics* stats);
    /// Holds every racer and counts down; does nothing once the countdown has begun.
    void beginCountdown();
    /// Ends the countdown at once and releases the racers (also from Waiting).
    void startNow();
    /// Ends the race for the scene now, with the player ranked where it stands: raises raceEnded unless
    /// it was raised already or the race has not started. Racers still going are still timed and ranked.
    void endRace();

    void start() override;
    void update() override;
    void fixedUpdate() override;

  private:
    void hold(bool held);
    void track(int number, RaceStatistics& s, glm::vec3 position, bool racing);
    void pass(int number, RaceStatistics& s, glm::vec3 position);
    void rank();

    State state_ = State::Waiting;
    float countdownLeft_ = 0.0f;
    int lastTick_ = 0;
    float raceTime_ = 0.0f;
    int finishedCount_ = 0;
    bool ended_ = false;
    // Per racer: position at the last step and whether it is known yet.
    std::vector<glm::vec3> last_;
    std::vector<bool> seen_;
    std::vector<int> finishOrder_;
    // Metres along the course of each checkpoint (when there is a course).
    std::vector<float> gateAlong_;
};

}  // namespace br
