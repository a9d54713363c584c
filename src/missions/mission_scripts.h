#pragma once
// The scripts of a main-mode mission's opening and task: the phone call at scene start and its accept,
// the swap to a fake character that plays the call, the three timed conversation lines, the walk back to
// the truck, the two-step task (pick-up, destination) with its one-shot guard, and the fade overlay; with
// the small scene scripts placed around them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class Animator;
class CarController;
class GameObject;
class Text;

/// The player's car controller: the one on the object tagged "Player1", else the first in the scene.
CarController* sceneCarController();

/// The phone call, the character swap and the start of the driving task.
class levelManager : public Component {
  public:
    static levelManager* instance();

    /// Animator of the fake character; its boolean "call" plays the phone-call pose.
    Handle<Animator> characterAnim;
    Handle<GameObject> phoneCallPanel;
    Handle<GameObject> orignalCharacter;
    Handle<GameObject> fakeCharacter;
    /// The hint shown after the call.
    Handle<GameObject> goToTheTruck;
    /// True once the conversation is over: leaving the truck's volume hides the enter button again.
    bool truckEnter = false;

    void acceptCall();
    void callDone();
    /// The enter-truck button: shows the objective, activates the task, makes the vehicle drivable.
    void startLevel();

    void awake() override;
    void start() override;

  private:
    Routine startCall();
};

/// The three conversation lines, 4 s each, shown when the level's content is switched on.
class conversationManager : public Component {
  public:
    Handle<Text> conversation;
    /// Entries 0, 1 and 2 are shown; a missing entry shows as an empty line.
    std::vector<std::string> allConversation;

    void start() override;

  private:
    Routine talk();
    void show(size_t index);
};

/// A level's two-step task: the pick-up, then the destination, which completes the level.
class levelTask : public Component {
  public:
    static levelTask* instance();

    Handle<GameObject> point1;
    Handle<GameObject> point1_Objects;
    /// Shown at every pick-up report.
    Handle<GameObject> AdsPanal;
    Handle<GameObject> point2;
    /// Steps done: 1 after the pick-up, 2 after the destination.
    int32_t taskNumber = 0;

    void taskCompleted();
    void levelCompleted();
    /// True between the pick-up and the destination.
    bool loaded() const { return oneTime_; }

    void awake() override;

  private:
    bool oneTime_ = false;
};

/// The fade overlay of the pick-up and the destination; switching it off releases the brake.
class fadeInOut : public Component {
  public:
    Handle<GameObject> fadeIn;
    Handle<GameObject> fadeOut;

    void onEnable() override;
    void onDisable() override;

  private:
    Routine fade();
};

/// Destroys `particles` 1 s after it is switched on.
class disableWhenActive : public Component {
  public:
    Handle<GameObject> particles;
    void onEnable() override;

  private:
    Routine later();
};

/// Hides its own object 1 s after each time it is switched on.
class autoEnableFalse : public Component {
  public:
    void onEnable() override;
};

/// Activates the first child of its object when the scene starts and on ActiveObject.
class ActivateObj : public Component {
  public:
    void ActiveObject();
    void start() override;
};

/// An ad break: shows an interstitial when switched on and asks for the next one 0.5 s later.
class CallingAndFun : public Component {
  public:
    void loadInt();
    void onEnable() override;
};

}  // namespace br
