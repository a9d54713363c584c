#pragma once
// The race levels of the race scene (content/race_levels.json): for each of its four modes a list of
// levels, each a route on the ground, the checkpoints along it, laps, the opponents and the reward.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "scenes/content.h"

namespace br {

struct RaceLevelEntry {
    std::string name;
    int coinReward = 0;
    bool isRewardBase = false;
    int laps = 1;
    /// The route comes back to its first point (a circuit); otherwise it runs from start to finish.
    bool loop = false;
    /// Half the road's width, metres.
    float halfWidth = 7.0f;
    /// The line the road and the AI follow, (x, z) in metres; the grid stands just behind point 0,
    /// facing point 1.
    std::vector<glm::vec2> route;
    /// Route points that are checkpoints, in the order they are passed; the last one ends a lap (a
    /// circuit's is point 0, its start and finish line).
    std::vector<int> checkpoints;
    /// A level in a world ("racetrack"): its road (by name) is the line, the named markers are the
    /// checkpoints in order (the last ends a lap); `reverse` drives the road the other way round. Such a
    /// level has no route or checkpoints of its own.
    std::string world;
    std::string road;
    std::vector<std::string> markers;
    bool reverse = false;
    /// One entry per AI opponent: its skill, 0..1.
    std::vector<float> opponents;
};

struct RaceModeLevels {
    std::vector<RaceLevelEntry> levels;
};

struct RaceLevelsContent {
    static constexpr int kMaxLevels = 20;
    static constexpr int kMaxOpponents = 7;
    static constexpr int kMaxRoutePoints = 200;
    static constexpr float kMaxCoordinate = 2000.0f;

    /// Levels of each mode that can be played.
    int playableLevels = 6;
    RaceModeLevels race, desert, snow, jungle;
};

/// Parses the race levels; `file` names the file in errors. Throws ContentError naming the place and what
/// was expected: a mode with fewer levels than playableLevels, a route of fewer than two points or with
/// points closer than 5 m, checkpoints out of order, more opponents than a grid holds.
RaceLevelsContent parseRaceLevels(const ContentNode& root, const std::string& file);
/// Reads `dir`/race_levels.json into Runtime::local<RaceLevelsContent>(); throws ContentError.
void loadRaceContent(const std::string& dir);
/// The loaded race levels; loads them now when start-up did not (tests). When that fails, the error is
/// logged and every mode gets one short built-in level.
const RaceLevelsContent& raceContent();
/// The list of a race-scene mode (1, 5, 6 or 7); null for other modes.
const RaceModeLevels* raceLevelsOf(const RaceLevelsContent& content, int mode);

}  // namespace br
