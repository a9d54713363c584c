// The mission scene as the game builds it: every main-mode level in its world with its volumes, free
// driving in each free mode's world, walking to the truck with the on-screen stick, the cargo in the bed,
// and the level panels' counts against the levels that exist.
#include <gtest/gtest.h>

#include "missions/game_controller.h"
#include "missions/mission_glue.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/vehicles/car_controller.h"
#include "platform/world/world.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/game_content.h"
#include "scenes/mission_content.h"
#include "scenes/ui_helpers.h"
#include "support/world.h"

namespace br {
namespace {

class GameplayScene : public test::World {
  protected:
    GameplayScene() { registerScenes(rt().scenes()); }
    void play(int32_t mode, int32_t level = 0) {
        SaveData::Instance().setModeID(mode);
        prefs().setInt(keys::mode.name, modes::modeKeyValue(mode));
        SaveData::Instance().CurrentLevel = level;
        loadNow("Gameplay");
        frames(1);
    }
    GameController* gc() { return GameController::instance(); }
    static bool tagged(const char* name, const char* tag) {
        GameObject* g = findAnyByName(name);
        return g && g->compareTag(tag) && g->getComponent<Collider>() &&
               g->getComponent<Collider>()->isTrigger();
    }
};

class EveryLevel : public GameplayScene, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, BuildsItsVolumesClockAndCallAndPlacesTheTruckAtItsSpawn) {
    const int level = GetParam();
    const MissionLevel& l = missionContent().levels[static_cast<size_t>(level)];
    play(modes::kMain, level);
    ASSERT_NE(gc(), nullptr);
    EXPECT_EQ(gc()->levels.size(), missionContent().levels.size());
    EXPECT_EQ(gc()->playableLevels, static_cast<int32_t>(missionContent().levels.size()));
    EXPECT_EQ(textOf("Timer_txt"), levelTimerText(static_cast<float>(l.time - 1)));
    EXPECT_TRUE(tagged("PickUp", tags::kPoint));
    EXPECT_TRUE(tagged("Destination", tags::kDestination));
    EXPECT_EQ(find("Destination")->children().front()->name(), "ArrivalMarker");
    for (size_t i = 0; i < l.checkpoints.size(); ++i)
        EXPECT_TRUE(tagged(("CheckPoint" + std::to_string(i + 1)).c_str(), tags::kCheckPoint));
    for (size_t i = 0; i < l.fails.size(); ++i)
        EXPECT_TRUE(tagged(("FailZone" + std::to_string(i + 1)).c_str(), tags::kFailed));
    for (size_t i = 0; i < l.water.size(); ++i) EXPECT_NE(find("Water" + std::to_string(i + 1)), nullptr);
    EXPECT_EQ(find("Chest") != nullptr, l.hasChest);
    GameObject* truck = GameObject::findWithTag("Player1");
    ASSERT_NE(truck, nullptr);
    EXPECT_LT(
        glm::distance(glm::vec2(truck->transform().position().x, truck->transform().position().z), l.spawn),
        0.5f);
    EXPECT_FALSE(truck->getComponent<CarController>()->enabled());
    EXPECT_LT(glm::distance(glm::vec2(find("characterPlayer")->transform().position().x,
                                      find("characterPlayer")->transform().position().z),
                            l.character),
              0.1f);
    seconds(1.05);
    EXPECT_TRUE(isActive("phoneCallPanel"));
    EXPECT_TRUE(ui::layoutProblems(find("phoneCallPanel")).empty());
    EXPECT_TRUE(ui::layoutProblems(find("LevelComplete")).empty());
    ASSERT_TRUE(click("acceptCall"));
    frames(1);
    EXPECT_EQ(textOf("conversation"), l.lines[0]);
    EXPECT_EQ(textOf("Mode2AllLevelsObjective"), l.objective);
}

INSTANTIATE_TEST_SUITE_P(Main, EveryLevel, ::testing::Range(0, 10));

struct FreeCase {
    const char* name;
    int32_t mode;
};

class FreeDriving : public GameplayScene, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeDriving, StartsInTheTruckOfItsOwnWorldWithoutCallOrClock) {
    play(GetParam().mode);
    seconds(1.0);
    EXPECT_FALSE(isActive("phoneCallPanel"));
    EXPECT_FALSE(isActive("TimerPanel"));
    EXPECT_TRUE(isActive("freeModeStart"));
    EXPECT_FALSE(isActive("characterPlayer"));
    EXPECT_TRUE(GameObject::findWithTag("Player1")->getComponent<CarController>()->enabled());
    EXPECT_EQ(Camera::main()->gameObject()->name(), "Main Camera");
    const MissionsContent& c = missionContent();
    const std::string& world = GetParam().mode == modes::kThird    ? c.mode3World
                               : GetParam().mode == modes::kFourth ? c.mode4World
                                                                   : c.freeWorld;
    // Out in the world file's terrain, from its spawn marker.
    br::World* terrain = br::World::current();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->desc().name, c.world(world).file);
    ASSERT_NE(terrain->marker("spawn"), nullptr);
    const glm::vec3 at = GameObject::findWithTag("Player1")->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(terrain->marker("spawn")->position.x,
                                                             terrain->marker("spawn")->position.z)),
              2.0f);
    const glm::vec3 sky = c.world(world).sky;
    const Color bg = Camera::main()->backgroundColor;
    EXPECT_NEAR(bg.r, sky.r, 1e-4f);
    EXPECT_NEAR(bg.b, sky.b, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, FreeDriving,
                         ::testing::Values(FreeCase{"Free", modes::kFree}, FreeCase{"Third", modes::kThird},
                                           FreeCase{"Fourth", modes::kFourth}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameplayScene, TheStickWalksTheCharacterToTheTruckAndGettingInHandsOverTheView) {
    play(modes::kMain);
    seconds(1.05);
    ASSERT_TRUE(click("acceptCall"));
    seconds(12.1);
    ASSERT_TRUE(isActive("goToTheTruck"));
    EXPECT_EQ(Camera::main()->gameObject()->name(), "CharacterCamera");
    // Hold the upper part of the stick: straight ahead, which faces the truck.
    const RectLayout::Rect r = find("moveStick")->getComponent<RectLayout>()->screenRect(Input::screenSize());
    Touch t;
    t.position = r.center() + glm::vec2(0.0f, 0.45f * r.extent().y);
    t.phase = TouchPhase::Stationary;
    Input::setTouches({t});
    for (int i = 0; i < 300 && !isActive("enterTruckBtn"); ++i) frames(1);
    Input::setTouches({});
    ASSERT_TRUE(isActive("enterTruckBtn"));
    ASSERT_TRUE(click("enterTruckBtn"));
    frames(1);
    EXPECT_FALSE(isActive("characterPlayer"));
    EXPECT_FALSE(isActive("TruckEnterVolume"));
    EXPECT_TRUE(isActive("CarControls"));
    EXPECT_TRUE(isActive("PickUp"));
    EXPECT_TRUE(GameObject::findWithTag("Player1")->getComponent<CarController>()->enabled());
    EXPECT_EQ(Camera::main()->gameObject()->name(), "Main Camera");
}

TEST_F(GameplayScene, TheAutopilotBringsTheTruckToThePickUpWhereLooseCargoIsLoaded) {
    play(modes::kMain);
    seconds(1.05);
    ASSERT_TRUE(click("acceptCall"));
    seconds(12.1);
    find("enterTruckBtn")->setActive(true);
    ASSERT_TRUE(click("enterTruckBtn"));
    find("Autopilot")->getComponent<MissionAutopilot>()->autoDrive();
    for (int i = 0; i < 60 * 40 && !find("Cargo1"); ++i) frames(1);
    GameObject* crate = find("Cargo1");
    ASSERT_NE(crate, nullptr) << "no cargo loaded within 40 s";
    EXPECT_TRUE(crate->compareTag(tags::kDrop));
    EXPECT_NE(crate->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(levelTask::instance()->taskNumber, 1);
    seconds(2.0);
    GameObject* truck = GameObject::findWithTag("Player1");
    const glm::vec3 local = truck->transform().inverseTransformPoint(crate->transform().position());
    EXPECT_LT(local.z, 0.0f) << "in the bed, behind the cab";
    EXPECT_GT(local.y, 1.5f) << "on the bed, not on the ground";
}

TEST_F(GameplayScene, EveryLevelButtonOfTheMainPanelHasItsLevel) {
    const LevelPanelsContent& panels = gameContent().levels;
    const size_t levels = missionContent().levels.size();
    EXPECT_EQ(static_cast<size_t>(panels.main), levels);
    EXPECT_GE(static_cast<size_t>(panels.playableLevels), levels);
}

TEST(MissionContent, RefusesLevelsThatCannotBePlayed) {
    const std::string world =
        R"("worlds":[{"name":"a","ground":[0,0,0],"sky":[0,0,0],"road":[0,0,0],"props":1,"freeSpawn":[0,0]}],)"
        R"("freeWorld":"a","mode3World":"a","mode4World":"a",)";
    const std::string level =
        R"({"world":"a","objective":"o","reward":1,"time":60,"spawn":[0,0],"character":[1,1],"pickup":[0,50],)"
        R"("destination":[0,100],"lines":["1","2","3"]})";
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"{" + world + R"("levels":[)" + level + "]}", ""},
        {"{" + world + R"("levels":[])" + "}", "/levels: expected from 1 to 20 levels"},
        {"{" + world + R"("levels":[)" + std::string(level).replace(level.find("\"a\""), 3, "\"b\"") + "]}",
         "/levels/0/world: expected the name of a world"},
        {"{" + world + R"("levels":[)" +
             std::string(level).replace(level.find("[\"1\",\"2\",\"3\"]"), 13, "[\"1\"]") + "]}",
         "/levels/0/lines: expected three lines"},
        {"{" + world + R"("levels":[)" + std::string(level).replace(level.find("[0,50]"), 6, "[0,5000]") +
             "]}",
         "/levels/0/pickup: expected a point within 2000 m"},
        {"{" + world + R"("levels":[)" +
             std::string(level).replace(level.find("\"time\":60"), 9, "\"time\":5") + "]}",
         "/levels/0/time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            MissionsContent m = readContentText(c.text, "content/missions.json", [](const ContentNode& n) {
                return parseMissions(n, "content/missions.json");
            });
            EXPECT_STREQ(c.error, "");
            EXPECT_EQ(m.levels.size(), 1u);
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_STRNE(c.error, "");
        }
    }
}

}  // namespace
}  // namespace br
