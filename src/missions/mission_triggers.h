#pragma once
// The trigger components of a mission: the vehicle's pick-up and destination protocol, checkpoints, fail
// volumes, water, the treasure chest, the character's enter-truck volume, barriers, particle triggers,
// the race levels' opponent counter, and small utilities (spinning markers, timed destruction, the fuel
// bar of free mode). Every test compares tags as exact, case-sensitive strings.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/world/water.h"

namespace br {

class AudioSource;
class Collider;
class GameObject;
class Image;

namespace tags {
inline constexpr const char* kPlayer1 = "Player1";
inline constexpr const char* kPlayer = "Player";
inline constexpr const char* kPoint = "point";
inline constexpr const char* kDestination = "Destination";
inline constexpr const char* kCheckPoint = "CheckPoint";
inline constexpr const char* kFailed = "failed";
inline constexpr const char* kChkpoint = "chkpoint";
inline constexpr const char* kEnv = "Env";
inline constexpr const char* kDrop = "drop";
inline constexpr const char* kTruckEnter = "TruckEnter";
inline constexpr const char* kOpponent = "Opponent";
}  // namespace tags

/// True when the collider's object, or the object of the body it moves with, has `tag`.
bool bodyTagged(const Collider& collider, const char* tag);
/// Brakes (drag 10) the scene's car controller body; skipped without one.
void brakeSceneVehicle(float drag = 10.0f);

/// On the player's vehicle: pick-up, destination, checkpoints and soft-failure volumes.
class truckDetection : public Component {
  public:
    static truckDetection* instance();

    /// True between the pick-up and the destination.
    bool oneTime = false;
    /// The checkpoint volume entered last; the respawn buttons put the vehicle there.
    Handle<GameObject> Checkpoint;
    Handle<AudioSource> audioSource;
    AudioClipPtr audioClip;

    void awake() override;
    void start() override;
    void onTriggerEnter(Collider& other) override;

  private:
    Routine report(bool arrival);
    Routine blinkCheckpoint(Handle<GameObject> checkpoint);
};

/// The cargo objects of the level; hidden when the scene starts.
class truckObjects : public Component {
  public:
    static truckObjects* instance();
    std::vector<Handle<GameObject>> allObjects;
    void awake() override;
    void start() override;
};

/// Hides checkpoint markers ("chkpoint") that enter its volume.
class checkPoint : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
};

/// Shows `Destin` when the vehicle enters.
class DestinationEmpty : public Component {
  public:
    Handle<GameObject> Destin;
    void onTriggerEnter(Collider& other) override;
};

/// On the vehicle: a collision with an "Env" object fails the level.
class LevelFail : public Component {
  public:
    void onCollisionEnter(const Collision& collision) override;
};

/// On a water volume: cargo ("drop") falling in fails the level; the vehicle does not. The volume is its
/// own trigger collider, or `water`: a world's water it listens to while enabled.
class waterSplash : public Component {
  public:
    Handle<WaterVolume> water;
    void onTriggerEnter(Collider& other) override;
    /// Both listen to `water` (it is usually set just after the component is added, after onEnable).
    void onEnable() override;
    void start() override;
    void onDisable() override;

  private:
    void listen();
    void bodyEntered(Rigidbody* body);
    Handle<WaterVolume> listening_;
};

/// A treasure chest: 50 coins, once.
class Chast_box_script : public Component {
  public:
    static constexpr int32_t kCoins = 50;
    Handle<GameObject> ChastBoxClose, ChastBoxOpen, ChastBoxPanal;
    Handle<AudioSource> audioSource;
    AudioClipPtr audioClip;

    /// The chest panel's OK button.
    void OkbtnChast();
    void onTriggerEnter(Collider& other) override;

  private:
    Routine vanish();
    bool opened_ = false;
};

/// On the on-foot character: shows the enter-truck button near the truck.
class thirdPersonDetection : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

/// A barrier that lifts while a "Player" body passes: its animator runs 0.1 s on entry, 2.5 s on exit.
class BarierHandler : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

  private:
    Routine run(float seconds);
};

/// Switches on the first child (its particle effect) when the vehicle enters.
class Prticalon : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
};

/// Race levels: counts opponents through its volume; the second ends the race level 6 s later.
class ManagePlayerMDS : public Component {
  public:
    /// Opponents counted.
    int32_t index = 0;
    /// The AI jeep switched on by the second opponent; empty: the racing kit's opponent controller's.
    Handle<GameObject> JeepAi;
    /// Ends the race level; empty: the registered race controller's LevelComplete.
    std::function<void()> raceLevelComplete;

    void onTriggerEnter(Collider& other) override;

  private:
    Routine endRace();
};

/// Puffs dust when switched on; when switched off, drops to height `yValue`.
class resetPos : public Component {
  public:
    float yValue = 0.0f;
    /// The dust template copied at each enable.
    Handle<GameObject> dustParticle;
    void onEnable() override;
    void onDisable() override;
};

/// Free mode's fuel bar: drains 0.01 of its fill per second while `fuel` is set.
class freeMode : public Component {
  public:
    static freeMode* instance();
    bool fuel = false;
    Handle<Image> fuelBar;
    void awake() override;
    void update() override;
};

/// Destroys its object `timeDestroy` seconds after it is created.
class DestroyTime : public Component {
  public:
    float timeDestroy = 3.0f;
    void awake() override;
};

/// Spins its object about the vertical, 100 degrees per second.
class Rotate : public Component {
  public:
    void start() override;
    void update() override;

  private:
    glm::vec3 angle_{0.0f};
};

/// Where spawned things are put.
class instantiateThings : public Component {
  public:
    static instantiateThings* instance();
    Handle<GameObject> parentObj;
    void awake() override;
};

/// Markers of scene roles without behaviour.
class CheckPointScript : public Component {};
class playerDetection : public Component {};

}  // namespace br
