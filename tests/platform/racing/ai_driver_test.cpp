// The racing kit's AI driver on the wheel-physics car controller: it follows its line, finishes laps and
// gets out of trouble within five seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/racing/ai_driver.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_statistics.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/vehicle_tuning.h"
#include "support/world.h"

namespace br {
namespace {

// A 120 x 80 m rectangle driven anticlockwise seen from above, corners rounded by two points each.
std::vector<glm::vec3> loopRoute() {
    return {{0, 0, 0},     {0, 0, 70},    {10, 0, 80}, {-90, 0, 80},
            {-100, 0, 70}, {-100, 0, 10}, {-90, 0, 0}, {-10, 0, 0}};
}

class AiDriverTest : public test::World {
  protected:
    /// Flat ground, maybe a wall, and one vehicle at `at` turned `yaw` degrees driving `route`.
    AiDriver* build(std::vector<glm::vec3> route, bool loop, glm::vec3 at, float yaw, bool wall = false,
                    SurfaceKind surface = SurfaceKind::Asphalt, float skill = 0.7f) {
        const std::string scene = "Track" + std::to_string(++scenes_);
        addScene(scene, [=, this](Scene&) {
            GameObject* ground = GameObject::create("Ground");
            ground->transform().setPosition({0.0f, -0.5f, 0.0f});
            auto* box = ground->addComponent<BoxCollider>();
            box->setSize({600.0f, 1.0f, 600.0f});
            box->surface = surface;
            if (wall) {
                GameObject* w = GameObject::create("Wall");
                w->transform().setPosition({6.0f, 1.5f, 20.0f});
                w->addComponent<BoxCollider>()->setSize({1.0f, 3.0f, 40.0f});
            }
            SimpleVehicleDesc desc;
            GameObject* car = buildSimpleVehicle(desc, at + glm::vec3(0, restingHeight(desc, 0.0f), 0), yaw);
            // The racers' own figures (the first vehicle of the game's list).
            applyVehiclePhysics(*car->getComponent<CarController>(), vehiclePhysics(45, 60, 40));
            auto* ai = car->addComponent<AiDriver>();
            ai->setRoute(route, loop);
            ai->skill = skill;
            ai_ = ai;
        });
        loadNow(scene);
        return ai_.get();
    }

    GameObject* car() { return ai_->gameObject(); }
    float speed() { return car()->getComponent<CarController>()->forwardSpeed(); }

    Handle<AiDriver> ai_;
    int scenes_ = 0;
};

TEST_F(AiDriverTest, DrivesARouteToItsEndAndStops) {
    AiDriver* ai = build({{0, 0, 0}, {0, 0, 60}, {40, 0, 100}, {40, 0, 160}}, false, {0, 0, -5}, 0.0f);
    for (int i = 0; i < 30 * 50 && !ai->arrived(); ++i) frames(1, 50);
    ASSERT_TRUE(ai->arrived());
    EXPECT_LT(glm::length(car()->transform().position() - glm::vec3(40, 0, 160)), 15.0f);
    EXPECT_EQ(ai->recoveries(), 0);
    seconds(4.0);
    EXPECT_LT(std::abs(speed()), 0.5f) << "it stops at the end of the line";
}

TEST_F(AiDriverTest, FinishesTwoLapsOfALoopWithoutHelp) {
    AiDriver* ai = build(loopRoute(), true, {0, 0, -5}, 0.0f);
    // A race on the same line: gates at the far side and at the start.
    auto* m = GameObject::create("RaceManager")->addComponent<RaceManager>();
    m->laps = 2;
    m->countdownSeconds = 0.0f;
    m->checkpoints = {{{-50, 0, 80}, {-1, 0, 0}, 10.0f}, {{-50, 0, 0}, {1, 0, 0}, 10.0f}};
    auto* stats = car()->addComponent<RaceStatistics>();
    stats->isPlayer = true;
    m->addRacer(stats);
    for (int i = 0; i < 90 * 50 && !stats->finished; ++i) frames(1, 50);
    EXPECT_TRUE(stats->finished) << "laps done: " << stats->lapsDone;
    EXPECT_EQ(ai->recoveries(), 0);
    EXPECT_LT(stats->finishTime, 80.0f);
}

TEST_F(AiDriverTest, HeldByTheCountdownItDoesNotMove) {
    build(loopRoute(), true, {0, 0, -5}, 0.0f);
    auto* m = GameObject::create("RaceManager")->addComponent<RaceManager>();
    m->countdownSeconds = 2.0f;
    m->checkpoints = {{{-50, 0, 80}, {-1, 0, 0}, 10.0f}};
    m->addRacer(car()->addComponent<RaceStatistics>());
    const glm::vec3 start = car()->transform().position();
    seconds(1.8);
    EXPECT_LT(glm::length(car()->transform().position() - start), 0.3f);
    seconds(1.5);
    EXPECT_GT(glm::length(car()->transform().position() - start), 1.0f);
}

struct TroubleCase {
    const char* name;
    float yaw;
    glm::vec3 euler;  // extra turn of the vehicle at the start
    bool wall;
    bool water;
    /// What it was put back on its line for.
    AiDriver::Trouble trouble;
};

class AiTrouble : public AiDriverTest, public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(AiTrouble, GetsBackOnItsLineWithinFiveSeconds) {
    const TroubleCase& c = GetParam();
    AiDriver* ai = build({{0, 0, 0}, {0, 0, 200}}, false, {c.wall ? 4.0f : 0.0f, 0, 10}, c.yaw, c.wall);
    if (c.water) ai->inWater = [](const glm::vec3& p) { return p.z > 5.0f && p.z < 20.0f; };
    if (c.euler != glm::vec3(0.0f)) {
        car()->transform().setEulerAngles(c.euler);
        car()->transform().setPosition({0.0f, 2.0f, 10.0f});
    }
    seconds(5.0);
    // On its way along the line by now: upright, pointing up the line, moving, out of the water.
    const Transform& t = car()->transform();
    EXPECT_GT(t.up().y, 0.8f);
    EXPECT_GT(t.forward().z, 0.7f);
    EXPECT_GT(speed(), 2.0f);
    EXPECT_LT(std::abs(t.position().x), 4.0f);
    if (c.water) {
        EXPECT_GT(t.position().z, 20.0f);
    }
    if (c.water || c.euler != glm::vec3(0.0f)) {
        EXPECT_GE(ai->recoveries(), 1);
    }
    EXPECT_EQ(ai->lastTrouble(), c.trouble);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, AiTrouble,
    ::testing::Values(
        TroubleCase{"UpsideDown", 0.0f, {0, 0, 180}, false, false, AiDriver::Trouble::Overturned},
        TroubleCase{"OnItsSide", 0.0f, {0, 0, 90}, false, false, AiDriver::Trouble::Overturned},
        TroubleCase{"NoseAgainstAWall", 90.0f, {0, 0, 0}, true, false, AiDriver::Trouble::Blocked},
        TroubleCase{"InWater", 0.0f, {0, 0, 0}, false, true, AiDriver::Trouble::InWater}),
    [](const auto& info) { return std::string(info.param.name); });

struct GroundCase {
    const char* name;
    SurfaceKind surface;
};

class AiSkill : public AiDriverTest, public ::testing::WithParamInterface<GroundCase> {
  protected:
    /// Seconds the driver of `skill` takes over a winding run of about 250 m on the case's ground, alone;
    /// a negative figure when it did not get to the end without being put back on its line.
    float runTime(float skill) {
        // Up a 60 m straight, round a bend of 25 m radius, back down, and half round the other bend.
        std::vector<glm::vec3> run;
        // Round the centre (25, cz) from the side `from` (-1: x = 0, 1: x = 50), away from the straights.
        auto arc = [&](float cz, float from, float degrees) {
            for (float a = 0.0f; a <= degrees; a += 12.0f)
                run.emplace_back(25.0f + from * 25.0f * std::cos(glm::radians(a)), 0.0f,
                                 cz - from * 25.0f * std::sin(glm::radians(a)));
        };
        for (float z = 0.0f; z < 60.0f; z += 5.0f) run.emplace_back(0.0f, 0.0f, z);
        arc(60.0f, -1.0f, 180.0f);
        for (float z = 55.0f; z > 0.0f; z -= 5.0f) run.emplace_back(50.0f, 0.0f, z);
        arc(0.0f, 1.0f, 96.0f);
        AiDriver* ai = build(run, false, {0, 0, -5}, 0.0f, false, GetParam().surface, skill);
        int steps = 0;
        for (; steps < 90 * 50 && !ai->arrived(); ++steps) frames(1, 50);
        return ai->arrived() && ai->recoveries() == 0 ? static_cast<float>(steps) / 50.0f : -1.0f;
    }
};

TEST_P(AiSkill, TheMoreSkilledDriverIsClearlyFasterOnEveryGround) {
    const float novice = runTime(0.2f), average = runTime(0.6f), expert = runTime(1.0f);
    ASSERT_GT(novice, 0.0f) << "the novice drove off or got stuck";
    ASSERT_GT(average, 0.0f) << "the average driver drove off or got stuck";
    ASSERT_GT(expert, 0.0f) << "the expert drove off or got stuck";
    // At least 4 % apart at each step of skill, 12 % from the novice to the expert.
    EXPECT_GT(novice, 1.04f * average) << novice << " s against " << average << " s";
    EXPECT_GT(average, 1.04f * expert) << average << " s against " << expert << " s";
    EXPECT_GT(novice, 1.12f * expert) << novice << " s against " << expert << " s";
}

INSTANTIATE_TEST_SUITE_P(Kit, AiSkill,
                         ::testing::Values(GroundCase{"Asphalt", SurfaceKind::Asphalt},
                                           GroundCase{"Sand", SurfaceKind::Sand},
                                           GroundCase{"Snow", SurfaceKind::Snow},
                                           GroundCase{"Mud", SurfaceKind::Mud}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiDriverTest, ARouteOfLessThanTwoPointsHoldsTheBrakes) {
    AiDriver* ai = build({{0, 0, 0}, {0, 0, 0}, {NAN, 0, 5}}, true, {0, 0, 0}, 0.0f);
    EXPECT_EQ(ai->route().size(), 1u);
    EXPECT_FALSE(ai->loops());
    seconds(1.0);
    EXPECT_LT(std::abs(speed()), 0.2f);
}

}  // namespace
}  // namespace br
