#pragma once
// The pieces the gameplay scene is built from, shared by its two source files: the 3D level (world,
// vehicles, character, the level's volumes) and its screens (call, conversation, objective, timer, pause,
// results, touch controls).

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scenes/mission_content.h"
#include "scenes/mission_places.h"
#include "scenes/vehicle_models.h"

namespace br {

class GameController;
class World;
struct Environment;
class GameObject;
class levelManager;
class MissionAutopilot;
class TruckEntry;

namespace gameplay {

/// What the builder knows about the level being played.
struct Build {
    const MissionsContent* content = nullptr;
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
    /// The world the level stands in (during the build); null when its file could not be built and the
    /// level plays on a plain field.
    const World* terrain = nullptr;
    /// How the world looks (sky, ground colours).
    const Environment* env = nullptr;
    /// The level's places in the world (main mode).
    LevelPlaces places;
    /// Where and which way the vehicle starts.
    glm::vec2 spawn{0.0f};
    float spawnYaw = 0.0f;
    /// Where the parts went on each vehicle's model, in the order of the vehicle list.
    std::vector<VehicleFit> fits;
    /// The driven vehicle's (the chosen one's, else the first's).
    const VehicleFit& chosenFit() const;
    /// The way the autopilot drives, on the ground, metres.
    std::vector<glm::vec3> route;

    /// Ground height at a place (0 on the plain field).
    float heightAt(glm::vec2 p) const;
    /// The world point on the ground at `p`, `above` metres up.
    glm::vec3 onGround(glm::vec2 p, float above = 0.0f) const;
};

/// The level's world (its file, or a plain field when that cannot be built), its places resolved and its
/// way along the roads.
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

/// A trigger box standing on the ground at `base` (size in metres, turned `yaw` degrees), tagged, under
/// `parent`.
GameObject* volume(const std::string& name, const char* tag, glm::vec3 base, glm::vec3 size,
                   GameObject* parent, float yaw = 0.0f);

/// A world point on the ground plane at height y.
inline glm::vec3 ground(glm::vec2 p, float y = 0.0f) { return {p.x, y, p.y}; }

}  // namespace gameplay
}  // namespace br
