#pragma once
// The scene's own wiring around the mission scripts: getting into the truck (the character leaves the
// screen and the view moves to the truck), loading the cargo into the bed at the pick-up, the horn held
// on screen or on H, and the autopilot that drives the player's vehicle along the level's way (for
// players who want to watch a level, and for tests).

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class AiDriver;
class CarController;
class GameObject;
class JointConnector;

/// The enter-truck button's first half (the second is levelManager.startLevel).
class TruckEntry : public Component {
  public:
    Handle<GameObject> character;
    /// The on-foot controls and the character's camera, switched off in the truck.
    Handle<GameObject> characterControls;
    Handle<GameObject> characterCamera;
    /// The driving controls, switched on in the truck.
    Handle<GameObject> carControls;
    /// The volume around the truck that shows the button; it would otherwise report every volume the
    /// truck drives through a second time.
    Handle<GameObject> truckVolume;
    Handle<GameObject> enterButton;
    Handle<GameObject> goToTheTruck;

    /// Puts the player in the truck; does nothing the second time.
    void enterTruck();
    bool inTruck() const { return inTruck_; }

    /// Until the player gets in, the parked truck stays where it stands (nothing brakes its wheels while
    /// its controller is off, so on a slope it would roll away from the character walking to it).
    void fixedUpdate() override;

  private:
    bool inTruck_ = false;
};

/// Free driving: no call and no task; the player sits in the truck from the start.
class FreeDriveStart : public Component {
  public:
    Handle<TruckEntry> entry;
    void start() override;
};

/// Loads copies of a crate template into the truck's bed when the level's task reports the pick-up.
/// The crates are loose bodies tagged "drop": rough driving can throw them out.
class CargoLoader : public Component {
  public:
    Handle<GameObject> crateTemplate;
    int count = 3;
    /// Bed places in the vehicle's frame (metres); crates go to them in turn.
    std::vector<glm::vec3> places;
    /// The crates loaded (empty until the pick-up).
    std::vector<Handle<GameObject>> crates;

    void update() override;

  private:
    bool loaded_ = false;
};

/// The horn: held while the on-screen button is pressed (touch or mouse) or H is down.
class HornControl : public Component {
  public:
    Handle<GameObject> button;
    void update() override;

  private:
    bool sounding_ = false;
};

/// Drives the player's vehicle along the level's way with the racing kit's AI driver. In a trailer level
/// it first couples the trailer: round the trailer to a stop ahead of it and in line with it, then backs
/// the hitch straight onto the coupling point, steering to hold the line; once coupled it tows the
/// trailer along the rest of the way at an easy pace.
class MissionAutopilot : public Component {
  public:
    /// The way, in world metres: spawn, the way to the pick-up, the pick-up, the way on, the destination.
    std::vector<glm::vec3> route;
    Handle<GameObject> vehicle;
    /// Used to get in when the autopilot is asked for on foot.
    Handle<TruckEntry> entry;

    /// Trailer levels: the trailer's connector (it removes itself once coupled; empty: no trailer, the
    /// way is driven straight through). Where the hitch couples and which way the truck then faces are
    /// read from it as it stands (a knocked trailer moves).
    Handle<JointConnector> connector;
    /// The hitch in the truck's frame (metres), the pick-up's index in `route`, and the side the way
    /// round the trailer takes (+1 its right, -1 its left).
    glm::vec3 hitch{0.0f};
    size_t pickupIndex = 0;
    float passSide = 1.0f;

    /// What it is doing: the way straight through (no trailer), round the trailer, lining up ahead of
    /// it, backing onto it, towing it.
    enum class Phase { Road, ToTrailer, LiningUp, Backing, Towing };
    Phase phase() const { return phase_; }
    /// Times it has backed towards the trailer (a miss lines up and backs again).
    int attempts() const { return attempts_; }

    /// Button: turns the autopilot on (resuming a paused game), or off again. Asked for before the player
    /// is in the truck, it waits for the call to end, gets in and then drives.
    void autoDrive();
    bool driving() const;
    bool waiting() const { return waiting_; }

    void update() override;
    void fixedUpdate() override;

  private:
    void engage();
    void startPhase(Phase p);
    /// The truck's own steering and pedals along the coupling line: forward (lining up) or backward.
    void holdLine(CarController& car, bool backward);
    /// The coupling point and the way the coupled truck faces, from the connector where it stands.
    bool coupling(glm::vec3& point, glm::vec3& facing) const;
    Handle<AiDriver> driver_;
    bool waiting_ = false;
    bool on_ = false;
    Phase phase_ = Phase::Road;
    int attempts_ = 0;
    float slowTime_ = 0.0f;
};

/// The way round a trailer standing on `route` at its pick-up: the route up to some way short of the
/// trailer, then past it on `side` (+1 its right, -1 its left), to a line ahead of the coupling point
/// (`point`, the trailer's nose facing `facing`) that the truck can back down. World metres.
std::vector<glm::vec3> wayRoundTrailer(const std::vector<glm::vec3>& route, size_t pickupIndex,
                                       glm::vec3 point, glm::vec3 facing, float side);
/// The points beside the trailer that wayRoundTrailer passes (without the road before them).
std::vector<glm::vec3> passingPoints(glm::vec3 point, glm::vec3 facing, float side);

}  // namespace br
