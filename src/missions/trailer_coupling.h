#pragma once
// Trailers and the pointer towards a trailer mission's goal. The truck's hitch pin (`JointPin`, a trigger
// with a body) couples the trailer once its connector volume (tagged "JointConnector") touches it: the
// trailer's hinge joins the pin's body and the connector removes itself, so a trailer couples once and
// stays coupled. Coupling starts the trailer's mission: `Dorse::_Mission_OnStart` carries its finish
// target to `MissionNavigation`, whose pointer then aims at it.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace br {

class CarCamera;
class HingeJoint;
class Text;

namespace tags {
inline constexpr const char* kJointConnector = "JointConnector";
}

/// The trailer.
class Dorse : public Copyable<Dorse> {
  public:
    /// Raised when the trailer is coupled: the mission id and the finish target.
    static Event<int, GameObject*>& _Mission_OnStart();
    /// Raised when a trailer mission pays its bonus (nothing raises it yet).
    static Event<>& _OnSuccesBonus();

    Handle<GameObject> startFlag;
    /// What the coupled trailer's mission leads to (scene data; empty: no mission is started).
    Handle<GameObject> finishTarget;
    int missionId = 0;

    void OnStartMission();
};

/// The trailer's connector volume.
class JointConnector : public Copyable<JointConnector> {
  public:
    Handle<HingeJoint> kasaJoint;
    Handle<GameObject> dorse;
    Handle<GameObject> pointFlag;

    /// Joins the trailer to the pin's body, then removes this connector.
    void OnConnectJoint(GameObject* pin);
};

/// The truck's hitch pin.
class JointPin : public Copyable<JointPin> {
  public:
    void onTriggerEnter(Collider& other) override;
};

/// The truck's hitch pins are hidden while the truck is on show in the garage.
class PIN : public Copyable<PIN> {
  public:
    Handle<GameObject> PINGroup;
    void start() override;
};

/// The pointer that leads to a trailer mission's goal.
class MissionNavigation : public Copyable<MissionNavigation> {
  public:
    Handle<GameObject> pointer;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void Dorse__Mission_OnStart(int missionId, GameObject* finishTarget);
    bool navigating() const { return enMission_; }

  private:
    Handle<GameObject> target_;
    bool enMission_ = false;
};

/// What a player is told while the trailer waits for the truck: the words for a hitch pin at `pin` on a
/// truck facing `truckForward`, and a coupling point at `point` whose trailer faces `facing` (world
/// metres). Far off: find the trailer; not yet ahead of it facing its way: stop in the lane ahead of it;
/// then the metres left to back, and which way to steer (backing, the tail goes the way the wheel turns).
std::string couplingAdvice(glm::vec3 pin, glm::vec3 truckForward, glm::vec3 point, glm::vec3 facing);

/// Whether a truck whose pin is at `pin`, facing `truckForward`, stands in front of the coupling point
/// (`point`, the trailer facing `facing`) within `metres`, facing the trailer's way: where it backs from.
bool inFrontOfTrailer(glm::vec3 pin, glm::vec3 truckForward, glm::vec3 point, glm::vec3 facing, float metres);

/// Shows `hint` with couplingAdvice() while the level's task runs (the player is in the truck) and the
/// trailer is not yet coupled, hidden while the game is paused. The pin is the active player truck's
/// "HitchPin". While the truck stands in front of the trailer the follow camera (`camera`) follows
/// `view` instead, an object kept between the pin and the coupling point (nearer the point) and turned
/// like the truck: from over the trailer it shows the truck's tail, the ring and the ground between.
/// Coupled, or away from the trailer, it follows the truck again.
class CouplingGuide : public Copyable<CouplingGuide> {
  public:
    Handle<GameObject> hint;
    Handle<Text> text;
    Handle<JointConnector> connector;
    Handle<CarCamera> camera;
    Handle<GameObject> view;
    /// The follow camera's place while the truck backs: metres behind `view`, and above it.
    float backingDistance = 10.0f;
    float backingHeight = 8.0f;
    void update() override;
    bool lookingBack() const { return raised_; }

  private:
    void lookBack(bool back, GameObject* truck);
    bool raised_ = false;
    Handle<GameObject> followed_;
    float distance_ = 0.0f, height_ = 0.0f;
};

/// Finds the player's vehicle (the object with the centre-of-mass marker) 1 s after the scene starts.
class targetCamera : public Copyable<targetCamera> {
  public:
    Handle<GameObject> player;
    void start() override;
    void FindingPlayer();
};

}  // namespace br
