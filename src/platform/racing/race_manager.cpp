/*
 * Runs a race as a state machine from waiting through countdown and racing to finished, raising
 * events on the way. Frame updates count down; fixed steps advance the clock, compare each racer's
 * position with that of the step before to see whether it crossed its next gate, then sort the
 * field. A crossing leads from track() to pass(), which moves the racer on to its next gate, lap
 * or finish. Racers are known by their index in the list, which the per-racer arrays and the
 * finish order share, so entries must not be removed or reordered during a race.
 */
#include "platform/racing/race_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/race_statistics.h"

namespace br {
namespace {

// A car whose centre is a little outside the gate has still gone through it.
constexpr float kGateMargin = 2.0f;

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

}  // namespace

RaceStatistics* RaceManager::racer(int number) const {
    if (number < 0 || static_cast<size_t>(number) >= racers.size()) return nullptr;
    return racers[static_cast<size_t>(number)].get();
}

RaceStatistics* RaceManager::player() const {
    for (const auto& h : racers)
        if (RaceStatistics* s = h.get(); s && s->isPlayer) return s;
    return nullptr;
}

int RaceManager::addRacer(RaceStatistics* stats) {
    racers.emplace_back(stats);
    return static_cast<int>(racers.size()) - 1;
}

void RaceManager::start() {
    if (checkpoints.empty()) Log::warning("race manager on " + gameObject()->name() + " has no checkpoints");
    if (countdownOnStart) beginCountdown();
}

void RaceManager::hold(bool held) {
    for (auto& h : racers)
        if (RaceStatistics* s = h.get()) s->canDrive = !held;
}

void RaceManager::beginCountdown() {
    if (state_ != State::Waiting) return;
    state_ = State::Countdown;
    hold(true);
    // NaN or infinity counts as no countdown, since converting it to int below would be undefined.
    const float secs = std::isfinite(countdownSeconds) ? std::max(0.0f, countdownSeconds) : 0.0f;
    countdownLeft_ = secs;
    // Rounded up: 2.5 s announces 3 at once, then 2 when two seconds are left. Storing it here
    // keeps update() from raising the first number again.
    lastTick_ = static_cast<int>(std::ceil(secs));
    countdownStarted.raise();
    if (lastTick_ > 0)
        countdownTick.raise(lastTick_);
    else
        startNow();
}

void RaceManager::startNow() {
    // A call during or after the race is ignored, so the clock is not set back to zero.
    if (state_ != State::Waiting && state_ != State::Countdown) return;
    state_ = State::Racing;
    countdownLeft_ = 0.0f;
    raceTime_ = 0.0f;
    hold(false);
    raceStarted.raise();
}

void RaceManager::endRace() {
    if (ended_ || (state_ != State::Racing && state_ != State::Finished)) return;
    ended_ = true;
    state_ = State::Finished;
    Log::info("race: ended with " + std::to_string(finishedCount_) + " of " + std::to_string(racers.size()) +
              " racers through the finish");
    raceEnded.raise();
}

void RaceManager::update() {
    if (state_ != State::Countdown) return;
    countdownLeft_ -= Time::deltaTime();
    if (countdownLeft_ <= 0.0f) {
        startNow();
        return;
    }
    const int whole = static_cast<int>(std::ceil(countdownLeft_));
    // One frame raises at most one tick, so a long frame skips numbers: going from 3.0 to 0.9
    // seconds left raises only 1.
    if (whole < lastTick_) {
        lastTick_ = whole;
        countdownTick.raise(whole);
    }
}

void RaceManager::fixedUpdate() {
    // The clock runs on in Finished, so that racers still on the course get their times.
    if (state_ == State::Racing || state_ == State::Finished) {
        raceTime_ += Time::fixedDeltaTime();
    }
    last_.resize(racers.size(), glm::vec3(0.0f));
    seen_.resize(racers.size(), false);
    for (size_t i = 0; i < racers.size(); ++i) {
        RaceStatistics* s = racers[i].get();
        if (!s) continue;
        const glm::vec3 p = s->transform().position();
        track(static_cast<int>(i), *s, p, state_ == State::Racing || state_ == State::Finished);
        // Stored after track(), which needs the previous position. This happens before the start
        // too, so the first racing step already has a position to compare with.
        last_[i] = p;
        seen_[i] = true;
    }
    rank();
}

void RaceManager::track(int number, RaceStatistics& s, glm::vec3 position, bool racing) {
    if (checkpoints.empty() || s.finished) return;
    const size_t i = static_cast<size_t>(number);
    s.nextCheckpoint = std::clamp(s.nextCheckpoint, 0, static_cast<int>(checkpoints.size()) - 1);
    const RaceCheckpoint& gate = checkpoints[static_cast<size_t>(s.nextCheckpoint)];
    if (course.empty()) {
        s.distanceToNext = glm::length(flat(position - gate.position));
    } else {
        // Worked out once and kept until the number of checkpoints changes, so it relies on the
        // gates and the course staying where they are.
        if (gateAlong_.size() != checkpoints.size()) {
            gateAlong_.clear();
            for (const RaceCheckpoint& c : checkpoints) gateAlong_.push_back(course.along(c.position));
        }
        // Past the gate without going through it (round it) is as far from it as short of it.
        s.distanceToNext =
            std::abs(course.ahead(course.along(position), gateAlong_[static_cast<size_t>(s.nextCheckpoint)]));
    }
    // The distance above is kept up to date before the start too, but a crossing needs a running
    // race and an earlier position.
    if (!racing || !seen_[i]) return;
    glm::vec2 dir = flat(gate.direction);
    if (glm::length(dir) < 1e-4f) return;
    dir = glm::normalize(dir);
    const glm::vec2 side{dir.y, -dir.x};
    const float before = glm::dot(flat(last_[i] - gate.position), dir);
    const float after = glm::dot(flat(position - gate.position), dir);
    // Landing exactly on the gate's line counts as crossed; the next step then starts from 0, so
    // it cannot count twice.
    if (!(before < 0.0f && after >= 0.0f)) return;
    // Where the racer crossed the gate's line, along the line.
    const float t = before / (before - after);
    const glm::vec2 crossing = glm::mix(flat(last_[i]), flat(position), t) - flat(gate.position);
    // A gate with a half width of 10 m accepts crossings up to 12 m from its centre.
    if (std::abs(glm::dot(crossing, side)) > gate.halfWidth + kGateMargin) return;
    pass(number, s, position);
}

void RaceManager::pass(int number, RaceStatistics& s, glm::vec3 position) {
    const int gateIndex = s.nextCheckpoint;
    const RaceCheckpoint& gate = checkpoints[static_cast<size_t>(gateIndex)];
    // Speed traps count here as well, so they weigh in the ranking like other gates.
    ++s.checkpointsPassed;
    if (gate.speedTrap) {
        float mps = 0.0f;
        if (auto* rb = s.getComponent<Rigidbody>())
            mps = glm::length(rb->velocity());
        else if (Time::fixedDeltaTime() > 0.0f)
            mps = glm::length(position - last_[static_cast<size_t>(number)]) / Time::fixedDeltaTime();
        // Without a rigidbody the speed comes from the distance covered in the step: 1 m in 0.02 s
        // is 50 m/s, or 180 km/h.
        const float kmh = mps * 3.6f;
        s.bestTrapSpeed = std::max(s.bestTrapSpeed, kmh);
        speedTrap.raise(number, kmh);
    } else {
        checkpointPassed.raise(number, gateIndex);
    }
    if (gateIndex + 1 < static_cast<int>(checkpoints.size())) {
        s.nextCheckpoint = gateIndex + 1;
        return;
    }
    s.nextCheckpoint = 0;
    ++s.lapsDone;
    lapCompleted.raise(number, s.lapsDone);
    if (s.lapsDone < std::max(1, laps)) return;
    s.finished = true;
    s.finishTime = raceTime_;
    finishOrder_.push_back(number);
    ++finishedCount_;
    // Ranked again before the event, so that listeners to racerFinished read the final place and
    // not the one from the last step.
    rank();
    Log::info("race: " + s.racerName + " finished " + std::to_string(s.rank) + " in " +
              std::to_string(s.finishTime) + " s");
    racerFinished.raise(number);
    bool allDone = true;
    for (const auto& h : racers)
        if (RaceStatistics* r = h.get(); r && !r->finished) allDone = false;
    if (state_ == State::Racing && allDone) state_ = State::Finished;
    // The player's finish ends the race even with others still driving; without a player, the last
    // finisher does. ended_ keeps raceEnded from being raised again, also after endRace().
    if (!ended_ && (s.isPlayer || (allDone && !player()))) {
        ended_ = true;
        state_ = State::Finished;
        raceEnded.raise();
    }
}

void RaceManager::rank() {
    std::vector<int> order;
    for (size_t i = 0; i < racers.size(); ++i)
        if (racers[i].get()) order.push_back(static_cast<int>(i));
    if (state_ == State::Waiting || state_ == State::Countdown) {
        // On the grid: in the order they stand.
        for (size_t place = 0; place < order.size(); ++place)
            racers[static_cast<size_t>(order[place])]->rank = static_cast<int>(place) + 1;
        return;
    }
    auto finishPlace = [&](int n) {
        auto it = std::find(finishOrder_.begin(), finishOrder_.end(), n);
        return it == finishOrder_.end() ? -1 : static_cast<int>(it - finishOrder_.begin());
    };
    // Stable, so racers level on checkpoints and distance keep their grid order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int fa = finishPlace(a), fb = finishPlace(b);
        if (fa >= 0 || fb >= 0) {
            if (fa < 0) return false;
            if (fb < 0) return true;
            return fa < fb;
        }
        const RaceStatistics& ra = *racers[static_cast<size_t>(a)].get();
        const RaceStatistics& rb = *racers[static_cast<size_t>(b)].get();
        if (ra.checkpointsPassed != rb.checkpointsPassed) return ra.checkpointsPassed > rb.checkpointsPassed;
        return ra.distanceToNext < rb.distanceToNext;
    });
    for (size_t place = 0; place < order.size(); ++place)
        racers[static_cast<size_t>(order[place])]->rank = static_cast<int>(place) + 1;
}

}  // namespace br
