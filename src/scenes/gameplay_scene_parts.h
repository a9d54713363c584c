#pragma once
// The pieces the gameplay scene is built from, shared by its two source files: the 3D level (world,
// vehicles, character, the level's volumes) and its screens (call, conversation, objective, timer, pause,
// results, touch controls).

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scenes/mission_content.h"

namespace br {

class GameController;
class World;
class GameObject;
class levelManager;
class MissionAutopilot;
class TruckEntry;

namespace gameplay {

/// What the builder knows about the level being played.
struct Build {
    const MissionsContent* content = nullptr;
    const MissionWorld* world = nullptr;
    /// The main-mode level, or null in free driving.
    const MissionLevel* level = nullptr;
    int32_t mode = 1;
    bool freeDriving = false;
    GameController* controller = nullptr;
    levelManager* manager = nullptr;
    TruckEntry* entry = nullptr;
    MissionAutopilot* autopilot = nullptr;
    GameObject* character = nullptr;
    GameObject* characterCamera = nullptr;
    GameObject* truckVolume = nullptr;
    /// Free driving in a world file: that world (during the build), and where and which way it starts.
    const World* terrain = nullptr;
    glm::vec2 freeSpawn{0.0f};
    float freeYaw = 0.0f;

    /// Ground height at a place (0 on the scene's own flat ground).
    float heightAt(glm::vec2 p) const;
};

/// Ground, sky, sun, the road along the level's way, props off the road, water.
void buildWorld(Build& b);
/// The seven vehicles at the spawn, inactive (the controller activates the chosen one), and the camera
/// that follows the driven one.
void buildVehicles(Build& b);
/// The on-foot character, its stand-in for the call and its camera.
void buildCharacter(Build& b);
/// The level records of every level, with the current one's content and task built in full.
void buildLevels(Build& b);
/// Every screen of the level, wired to the controller.
void buildScreens(Build& b);

/// A trigger box standing on the ground at `at` (size in metres), tagged, under `parent`.
GameObject* volume(const std::string& name, const char* tag, glm::vec2 at, glm::vec3 size,
                   GameObject* parent);

/// A world point on the ground plane at height y.
inline glm::vec3 ground(glm::vec2 p, float y = 0.0f) { return {p.x, y, p.y}; }

}  // namespace gameplay
}  // namespace br
