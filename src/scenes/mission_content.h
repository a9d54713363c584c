#pragma once
// The main-mode levels and the free-driving worlds of the mission scene (content/missions.json). A level
// names its world and its places on the ground plane (x, z in metres): the vehicle's spawn, the on-foot
// character's start, the pick-up and the destination, the way between them, checkpoints, fail volumes,
// water and a chest where it has them.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scenes/content.h"

namespace br {

/// An axis-aligned area on the ground: centre and full size, metres.
struct GroundBox {
    glm::vec2 center{0.0f};
    glm::vec2 size{8.0f};
};

/// One main-mode level.
struct MissionLevel {
    std::string world;
    std::string objective;
    /// Coins paid on completion; 0 pays nothing.
    int reward = 0;
    /// Seconds on the clock.
    int time = 180;
    /// The vehicle starts here, facing along the way.
    glm::vec2 spawn{0.0f};
    /// Where the character starts, beside the truck.
    glm::vec2 character{0.0f};
    glm::vec2 pickup{0.0f};
    glm::vec2 destination{0.0f};
    /// The way from the spawn to the pick-up and from the pick-up to the destination (not including
    /// either end); the road is laid along it and the autopilot drives it.
    std::vector<glm::vec2> toPickup;
    std::vector<glm::vec2> toDestination;
    std::vector<glm::vec2> checkpoints;
    std::vector<GroundBox> fails;
    std::vector<GroundBox> water;
    bool hasChest = false;
    glm::vec2 chest{0.0f};
    /// Crates loaded at the pick-up.
    int cargo = 3;
    /// The three lines of the call.
    std::vector<std::string> lines;

    /// Spawn, the way to the pick-up, the pick-up, the way on, the destination.
    std::vector<glm::vec2> route() const;
};

/// How a world looks: ground, sky and the props strewn over it.
struct MissionWorld {
    std::string name;
    glm::vec3 ground{0.3f, 0.45f, 0.22f};
    glm::vec3 sky{0.5f, 0.68f, 0.86f};
    glm::vec3 road{0.45f, 0.36f, 0.25f};
    /// Trees (or rocks) per square kilometre.
    int props = 120;
    bool rocks = false;
    /// Where free driving starts in this world.
    glm::vec2 freeSpawn{0.0f};
    /// A world file (content/worlds) that free driving in this world goes out into instead, from its
    /// "spawn" marker; empty: the plain ground above.
    std::string file;
};

struct MissionsContent {
    static constexpr size_t kMinLevels = 1;
    static constexpr size_t kMaxLevels = 20;
    std::vector<MissionWorld> worlds;
    std::vector<MissionLevel> levels;
    /// The worlds of free driving, and of the two free-start modes.
    std::string freeWorld, mode3World, mode4World;

    /// The world called `name`, or the first.
    const MissionWorld& world(const std::string& name) const;
};

/// Parses content/missions.json; `file` names it in errors.
MissionsContent parseMissions(const ContentNode& root, const std::string& file);
void loadMissionContent(const std::string& dir);
/// The loaded missions (loading the game content first when start-up did not).
const MissionsContent& missionContent();

}  // namespace br
