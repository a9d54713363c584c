/*
 * Builds the gameplay scene in code and hands tests short access to it. startMission stores the
 * mode, registers the scenes and loads the gameplay one, whose callback runs build; build creates
 * the objects, wires them into the controller and the level manager, and calls extra last. The
 * fields are read during build, so a test sets them before startMission. The object names are part
 * of the contract, since tests find the objects by them.
 */
#pragma once
// A small mission scene for the missions tests: a controller with its panels and timer, two levels of
// each mode with their content, task and spawn point, a driven vehicle tagged "Player1" on a ground
// box, the call objects of the level manager, and the build list's first five names so that the
// controller's scene loads find the gameplay scene at its index.

#include <functional>
#include <string>

#include "missions/game_controller.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "platform/anim/animator.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "support/world.h"

namespace br::test {

class MissionWorld : public World {
  protected:
    /// Number of records in each mode's list.
    int levelCount = 3;
    // The first timer step falls in the first frame, so a test sees one second less than this: 120
    // reads as 119.
    float levelTime = 120.0f;
    bool timer = true;
    /// Called at the end of the builder, to add what one test needs.
    std::function<void()> extra;

    // Asks for the instance at each call, so a test need not hold a controller pointer across a
    // scene reload.
    GameController* gc() { return GameController::instance(); }
    GameObject* obj(const char* name) { return find(name); }

    // The mode must be saved before the load, because the scene starts with it. Registration order
    // gives the build index: the four empty scenes take 0 to 3 and the gameplay scene 4.
    void startMission(int32_t mode = modes::kMain) {
        SaveData::Instance().setModeID(mode);
        for (const char* n : {"Splash", "MainMenu", "PlayerSelection", "LevelSelection"})
            addScene(n, [](Scene&) {});
        // The callback runs again at each load of the scene, also when the controller reloads it,
        // and then uses the fields and extra as they stand at that moment.
        addScene("Gameplay", [this](Scene&) { build(); });
        loadNow("Gameplay");
    }

    static GameObject* make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject* g = GameObject::create(name, parent);
        g->setActive(active);
        return g;
    }

    void build() {
        GameObject* ground = make("Ground");
        // A height of 1 centred at -0.5 puts the top at y = 0, the ground height that
        // restingHeight gets for the vehicles.
        ground->transform().setPosition({0.0f, -0.5f, 0.0f});
        ground->transform().setLocalScale({200.0f, 1.0f, 200.0f});
        ground->addComponent<BoxCollider>();

        // The component is added to an active object and its fields are filled afterwards, so code
        // that relies on them has to run later than this block.
        auto* c = make("GameController")->addComponent<GameController>();
        c->LevelTime = levelTime;
        c->isTimerEnabled = timer;
        c->playableLevels = levelCount;
        Game_Dialogues& d = c->Game_Elements;
        // Starting states are mostly the opposite of what a test expects later, so that a passing
        // check proves a switch. The timer and the reward objects start on because tests check
        // that they get hidden.
        d.levelCompleteText = make("levelCompleteText", nullptr, false);
        d.LevelComplete = make("LevelComplete", nullptr, false);
        d.levelFailedText = make("levelFailedText", nullptr, false);
        d.LevelFailed = make("LevelFailed", nullptr, false);
        d.levelCompleteReward = make("levelCompleteReward")->addComponent<Text>();
        d.gameCompleteRewardCoinsObj = make("gameCompleteRewardCoinsObj");
        d.doubleRewardBtn = make("doubleRewardBtn");
        d.PauseMenu = make("PauseMenu", nullptr, false);
        d.LoadingScreen = make("LoadingScreen", nullptr, false);
        d.Timer = make("Timer");
        d.Timer_txt = make("Timer_txt")->addComponent<Text>();
        // This object shares its name with the stored key "PhoneCall", which is a separate thing:
        // the key records a declined call.
        c->PhoneCall = make("PhoneCall", nullptr, false);
        c->Levels = make("Levels");
        c->ObjectivePanel = make("ObjectivePanel", nullptr, false);
        c->touchControlsCanvas = make("touchControlsCanvas", nullptr, false);
        c->Mode2AllLevelsObjective = make("Mode2AllLevelsObjective")->addComponent<Text>();
        c->FakeFailedPanel = make("FakeFailedPanel", nullptr, false);
        c->LoadingBAckMainMenu = make("LoadingBAckMainMenu", nullptr, false);
        c->enterTruckBtn = make("enterTruckBtn", nullptr, false);
        c->truckSound = make("truckSound");
        c->OffRoad4x4 = make("OffRoad4x4", nullptr, false);
        c->characterController = make("characterController", nullptr, false);
        c->carController = make("carController");
        c->characterPlayer = make("characterPlayer");
        c->characterPoint1 = make("characterPoint1");
        // The two points differ in x, 1 against 2, so a test can tell from the character's
        // position which one was used.
        c->characterPoint1->transform().setPosition({1.0f, 0.0f, 0.0f});
        c->characterPoint2 = make("characterPoint2");
        c->characterPoint2->transform().setPosition({2.0f, 0.0f, 0.0f});
        c->freeModeStart = make("freeModeStart", nullptr, false);
        c->freeMode = {make("freeModeObject")};
        c->fadeInOut = make("fadeInOut", nullptr, false);

        GameObject* levels = c->Levels.get();
        // Names are prefix, index and role, such as "Desert1Task". Content and tasks sit under the
        // levels object and are hidden along with it; spawn points have no parent and are not
        // affected.
        auto fill = [&](std::vector<Level_Data>& list, const std::string& prefix) {
            for (int i = 0; i < levelCount; ++i) {
                const std::string n = prefix + std::to_string(i);
                Level_Data r;
                r.LevelObject = make(n + "Object", levels, false);
                r.levelTask = make(n + "Task", levels, false);
                r.levelTask->addComponent<levelTask>();
                r.SpawnPoint = make(n + "Spawn");
                // Ten metres per index let a test recognise the level by x: index 2 gives 20.
                r.SpawnPoint->transform().setPosition({10.0f * static_cast<float>(i), 0.5f, 5.0f});
                r.Objective = "Objective " + n;
                r.coinReward = 100;
                list.push_back(r);
            }
        };
        fill(c->levels, "Level");
        fill(c->levelsDesert, "Desert");
        fill(c->levelsSnow, "Snow");

        SimpleVehicleDesc desc;
        // Both vehicles are built at the same spot and switched off. The controller activates the
        // chosen one at its spawn point and destroys the other.
        for (int i = 0; i < 2; ++i) {
            desc.name = "Vehicle" + std::to_string(i);
            GameObject* v = buildSimpleVehicle(desc, {0.0f, restingHeight(desc, 0.0f), 0.0f});
            v->setTag("Player1");
            v->setActive(false);
            c->players.push_back(v);
        }

        auto* lm = make("levelManager")->addComponent<levelManager>();
        lm->phoneCallPanel = make("phoneCallPanel", nullptr, false);
        // The same object as the controller's character, so a swap with the fake character made by
        // the level manager shows in the controller's tests too.
        lm->orignalCharacter = c->characterPlayer;
        lm->fakeCharacter = make("fakeCharacter", nullptr, false);
        lm->characterAnim = lm->fakeCharacter->addComponent<Animator>();
        lm->goToTheTruck = make("goToTheTruck", nullptr, false);
        // Runs after everything else exists, so it can look up any object by name and change
        // records before the first frame.
        if (extra) extra();
    }

    CarController* car() { return sceneCarController(); }
};

}  // namespace br::test
