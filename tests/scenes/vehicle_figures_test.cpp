// Every vehicle of content/vehicles.json as the game assembles it, driven headless on flat asphalt: the
// order of the stats shows in the figures, and each truck pulls (harder at low speed than at high),
// shifts, coasts and stops as a truck should.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/physics/rigidbody.h"
#include "platform/ui/input.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_figures.h"
#include "platform/vehicles/wheel_controller.h"
#include "platform/world/world.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/driving_vehicle.h"
#include "scenes/vehicle_content.h"
#include "support/world.h"

namespace br {
namespace {

// Keeps each vehicle beside its own figures, so that sorting by a stat cannot separate the two.
struct Measured {
    VehicleEntry vehicle;
    VehicleFigures figures;
};

class VehicleFiguresTest : public test::World {
  protected:
    std::vector<Measured> measureAll() {
        std::vector<Measured> out;
        const auto& list = vehicleContent().vehicles;
        for (size_t i = 0; i < list.size(); ++i)
            out.push_back(
                {list[i],
                 measureVehicleFigures(
                     [i](const glm::vec3& ground) { return assembleVehicle(i, ground, 0.0f).car; }, 20.0f)});
        return out;
    }
};

TEST_F(VehicleFiguresTest, StatsOrderTheFiguresAndEveryTruckPullsShiftsCoastsAndStops) {
    std::vector<Measured> all = measureAll();
    ASSERT_GE(all.size(), 2u);
    for (const Measured& m : all) {
        SCOPED_TRACE(m.vehicle.name);
        const VehicleFigures& f = m.figures;
        ASSERT_GT(f.zeroTo30, 0.0f);
        ASSERT_GT(f.zeroTo60, f.zeroTo30);
        EXPECT_GE(f.zeroTo60 - f.zeroTo30, 1.25f * f.zeroTo30) << "acceleration falls off with speed";
        EXPECT_GE(f.upshifts, 3) << "shifts up under full throttle";
        EXPECT_GE(f.coastTopGear, 4.0f) << "km/h per second off the throttle in top gear";
        EXPECT_LT(f.coastNeutral, f.coastTopGear);
        EXPECT_GT(f.brakingDistance, 30.0f);
        EXPECT_LT(f.brakingDistance, 60.0f);
    }
    auto byStat = [&](int VehicleEntry::*stat) {
        std::vector<Measured> sorted = all;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Measured& a, const Measured& b) {
            return a.vehicle.*stat < b.vehicle.*stat;
        });
        return sorted;
    };
    std::vector<Measured> acc = byStat(&VehicleEntry::acceleration);
    for (size_t i = 1; i < acc.size(); ++i)
        if (acc[i].vehicle.acceleration > acc[i - 1].vehicle.acceleration) {
            EXPECT_LT(acc[i].figures.zeroTo60, acc[i - 1].figures.zeroTo60)
                << acc[i].vehicle.name << " against " << acc[i - 1].vehicle.name;
        }
    std::vector<Measured> speed = byStat(&VehicleEntry::speed);
    for (size_t i = 1; i < speed.size(); ++i)
        if (speed[i].vehicle.speed > speed[i - 1].vehicle.speed) {
            EXPECT_GT(speed[i].figures.topSpeed, speed[i - 1].figures.topSpeed)
                << speed[i].vehicle.name << " against " << speed[i - 1].vehicle.name;
        }
}

// A rear-driven truck at full throttle on mud slews round unless the driver holds it straight: the tool
// steers as a test driver does, so the run stays on its strip and never reads a fall off the edge as
// speed.
TEST_F(VehicleFiguresTest, ARearDrivenTruckOnMudIsHeldStraightOnTheStrip) {
    const auto& list = vehicleContent().vehicles;
    const auto tundra =
        std::find_if(list.begin(), list.end(), [](const VehicleEntry& v) { return v.name == "Tundra"; });
    ASSERT_NE(tundra, list.end());
    const size_t i = static_cast<size_t>(tundra - list.begin());
    const VehicleFigures f =
        measureVehicleFigures([i](const glm::vec3& ground) { return assembleVehicle(i, ground, 0.0f).car; },
                              20.0f, SurfaceKind::Mud);
    EXPECT_FALSE(f.leftTheStrip);
    EXPECT_GT(f.zeroTo30, 0.0f);
    EXPECT_GT(f.topSpeed, 30.0f);
    EXPECT_LT(f.topSpeed, vehiclePhysics(tundra->speed, tundra->handling, tundra->acceleration).topSpeed);
}

// The figures are the game's: the mission scene's truck, held at full throttle by the W key on the
// straight of the countryside's main road, gets to 30 and on to 60 km/h in the times the tool measures for
// the same vehicle on asphalt.
class FiguresInTheGame : public VehicleFiguresTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(FiguresInTheGame, TheMissionScenesTruckOnTheMainRoadPullsAsTheToolSays) {
    const size_t index = static_cast<size_t>(GetParam());
    const VehicleFigures tool = measureVehicleFigures(
        [index](const glm::vec3& ground) { return assembleVehicle(index, ground, 0.0f).car; }, 12.0f);
    registerScenes(rt().scenes());
    SaveData::Instance().setFinalPlayer(GetParam());
    SaveData::Instance().setModeID(modes::kFree);
    prefs().setInt(keys::mode.name, modes::modeKeyValue(modes::kFree));
    loadNow("Gameplay");
    frames(1);
    const br::World* world = br::World::current();
    ASSERT_NE(world, nullptr);
    const Marker* straight = world->marker("main road straight");
    ASSERT_NE(straight, nullptr);
    GameObject* truck = GameObject::findWithTag("Player1");
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->name(), vehicleContent().vehicles[index].name);
    auto* car = truck->getComponent<CarController>();
    truck->transform().setPosition(straight->position + glm::vec3(0.0f, 0.05f, 0.0f));
    truck->transform().setRotation(straight->rotation);
    car->body()->setVelocity(glm::vec3(0.0f));
    seconds(1.5);
    ASSERT_LT(std::abs(car->forwardSpeed()), 0.1f) << "standing still on the road";
    Input::setKey(KeyCode::W, true);
    float to30 = -1.0f, to60 = -1.0f;
    for (int i = 1; i <= 60 * 12 && to60 < 0.0f; ++i) {
        frames(1);
        const float kmh = car->forwardSpeed() * 3.6f, t = static_cast<float>(i) / 60.0f;
        if (to30 < 0.0f && kmh >= 30.0f) to30 = t;
        if (to60 < 0.0f && kmh >= 60.0f) to60 = t;
    }
    Input::setKey(KeyCode::W, false);
    for (WheelController* w : car->wheels())
        EXPECT_EQ(w->surface(), SurfaceKind::Asphalt) << "still on the road";
    ASSERT_GT(to30, 0.0f);
    ASSERT_GT(to60, to30);
    EXPECT_NEAR(to30, tool.zeroTo30, 0.1f * tool.zeroTo30) << "0-30 km/h";
    EXPECT_NEAR(to60 - to30, tool.zeroTo60 - tool.zeroTo30, 0.1f * (tool.zeroTo60 - tool.zeroTo30))
        << "30-60 km/h";
}

INSTANTIATE_TEST_SUITE_P(Vehicles, FiguresInTheGame, ::testing::Values(0, 1));

}  // namespace
}  // namespace br
