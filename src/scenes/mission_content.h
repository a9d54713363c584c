#pragma once
// The main-mode levels and the free-driving worlds of the mission scene (content/missions.json). A level
// names its world (a file of content/worlds) and, by name, the markers of that world it stands on: the
// vehicle's spawn, the on-foot character's start, the pick-up and the destination, checkpoints and fail
// zones, a chest where it has one, and the world's water that its cargo must stay out of.
//
//   { "freeWorld": "countryside", "mode3World": "desert", "mode4World": "jungle",
//     "levels": [ { "world", "objective", "reward", "time", "spawn", "character", "pickup", "destination",
//                   "checkpoints"?: [names], "fails"?: [names], "water"?: [water names], "chest"?,
//                   "cargo"?, "lines": [three lines of the call] } ] }
//
// The way between the places follows the world's roads (missions/road_route.h); the scene resolves the
// names when it builds the level (scenes/mission_places.h).

#include <string>
#include <vector>

#include "scenes/content.h"

namespace br {

/// One main-mode level.
struct MissionLevel {
    /// The world file (content/worlds/NAME.json).
    std::string world;
    std::string objective;
    /// Coins paid on completion; 0 pays nothing.
    int reward = 0;
    /// Seconds on the clock.
    int time = 180;
    /// Marker names in the world.
    std::string spawn, character, pickup, destination;
    std::vector<std::string> checkpoints;
    /// Box markers: driving into one ends the level.
    std::vector<std::string> fails;
    /// Names of the world's water: cargo that falls in ends the level.
    std::vector<std::string> water;
    /// A marker name; empty: the level has no chest.
    std::string chest;
    /// Crates loaded at the pick-up.
    int cargo = 3;
    /// The load is a trailer standing at the pick-up: the pick-up counts once it is coupled.
    bool trailer = false;
    /// The three lines of the call.
    std::vector<std::string> lines;
};

struct MissionsContent {
    static constexpr size_t kMinLevels = 1;
    static constexpr size_t kMaxLevels = 20;
    std::vector<MissionLevel> levels;
    /// The world files of free driving, and of the two free-start modes.
    std::string freeWorld, mode3World, mode4World;
};

/// Parses content/missions.json; `file` names it in errors.
MissionsContent parseMissions(const ContentNode& root, const std::string& file);
void loadMissionContent(const std::string& dir);
/// The loaded missions (loading the game content first when start-up did not).
const MissionsContent& missionContent();

}  // namespace br
