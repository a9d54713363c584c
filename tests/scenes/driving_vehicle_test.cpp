// The vehicle a player drives is the one they bought: in every driving scene it is the garage's model of
// the chosen vehicle (the same parts as on the stand) with the paint, tyres, spoiler and decal the save
// holds; race opponents drive models of their own too, each in its own colour. A load rides in each model's
// own bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_lights.h"
#include "platform/vehicles/vehicle_tuning.h"
#include "platform/vehicles/wheel_controller.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/driving_vehicle.h"
#include "scenes/free_drive_level.h"
#include "scenes/garage_content.h"
#include "scenes/racing_scene.h"
#include "scenes/vehicle_content.h"
#include "support/world.h"

namespace br {
namespace {

std::set<std::string> bodyParts(GameObject* vehicle) {
    std::set<std::string> out;
    for (const auto& child : vehicle->children())
        if (child->name() == "Body")
            for (const auto& part : child->children()) out.insert(part->name());
    return out;
}

bool shows(GameObject* vehicle, const std::string& path) {
    Transform* t = vehicle->transform().find(path);
    return t && t->gameObject()->activeInHierarchy();
}

struct SceneCase {
    const char* name;
    const char* scene;
    int32_t mode;
};

class DrivingScenes : public test::World, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(DrivingScenes, ThePlayerDrivesTheGarageModelInTheSavedCustomization) {
    registerScenes(rt().scenes());
    constexpr int32_t kChosen = 4;  // not the first: a scene that ignores the choice shows
    const VehicleEntry& entry = vehicleContent().vehicles[kChosen];
    SaveData::Instance().setFinalPlayer(kChosen);
    SaveData::Instance().setModeID(GetParam().mode);
    prefs().setInt(keys::mode.name, modes::modeKeyValue(GetParam().mode));
    prefs().setInt(keys::playerColor(entry.playerID), 2);
    prefs().setInt(keys::playerTyres(entry.playerID), 1);
    prefs().setInt(keys::playerSpoilers(entry.playerID), 0);
    prefs().setInt(keys::playerDecals(entry.playerID), 1);
    // The stand's model of the same vehicle, for its parts.
    const std::set<std::string> stand = bodyParts(buildVehicleModel(kChosen, glm::vec3(0.0f), 0.0f, false));
    ASSERT_GT(stand.size(), 8u);
    loadNow(GetParam().scene);
    frames(2);
    GameObject* player = findAnyByName(entry.name);
    ASSERT_NE(player, nullptr) << entry.name;
    EXPECT_TRUE(player->compareTag("Player1"));
    EXPECT_TRUE(player->activeInHierarchy()) << "the chosen vehicle is the one in the scene";
    const std::set<std::string> driven = bodyParts(player);
    for (const std::string& part : stand) EXPECT_TRUE(driven.count(part)) << part << " of the stand's model";
    ASSERT_NE(player->transform().find("COLL"), nullptr);
    ASSERT_NE(player->transform().find("CAR_BONNET"), nullptr);
    const Color paint = garageContent().palette[2];
    bool painted = false;
    for (const auto& part : player->transform().find("Body")->gameObject()->children())
        if (auto* r = part->getComponent<MeshRenderer>();
            r && r->drawColor().r == paint.r && r->drawColor().g == paint.g && r->drawColor().b == paint.b)
            painted = true;
    EXPECT_TRUE(painted) << "the saved paint";
    EXPECT_TRUE(shows(player, "WheelFLVisual/Tyre1"));
    EXPECT_FALSE(shows(player, "WheelFLVisual/Tyre0"));
    EXPECT_TRUE(shows(player, "Spoiler0"));
    EXPECT_TRUE(shows(player, "Decal1"));
    EXPECT_FALSE(shows(player, "Decal0"));

    if (std::string(GetParam().scene) != "Racing") return;
    // Each opponent drives the model it is given, with its parts, in a colour of its own and on the first
    // vehicle's figures (the level's skills alone set the rivals apart).
    const auto& list = vehicleContent().vehicles;
    const float pickupTop = vehiclePhysics(list[0].speed, list[0].handling, list[0].acceleration).topSpeed;
    int opponents = 0;
    std::set<std::string> colours, models;
    for (size_t k = 0; k < 10; ++k) {
        GameObject* g = GameObject::find("Opponent" + std::to_string(k + 1));
        if (!g) continue;
        ++opponents;
        size_t index = 0;
        while (index < list.size() && list[index].model != rivalModel(k)) ++index;
        ASSERT_LT(index, list.size());
        models.insert(list[index].name);
        const std::set<std::string> parts = bodyParts(g);
        for (const std::string& part : bodyParts(buildVehicleModel(index, glm::vec3(0.0f), 0.0f, false)))
            EXPECT_TRUE(parts.count(part))
                << g->name() << " lacks " << part << " of the " << list[index].name;
        for (const auto& part : g->transform().find("Body")->gameObject()->children())
            if (auto* r = part->getComponent<MeshRenderer>();
                r && r->sharedMaterial && r->sharedMaterial->name() == g->name() + "Paint")
                colours.insert(std::to_string(r->drawColor().r) + std::to_string(r->drawColor().b));
        auto* car = g->getComponent<CarController>();
        ASSERT_NE(car, nullptr);
        EXPECT_FLOAT_EQ(car->maxSpeed, pickupTop) << g->name() << " races on the first vehicle's figures";
    }
    EXPECT_GE(opponents, 2);
    EXPECT_EQ(static_cast<int>(colours.size()), opponents) << "each in its own colour";
    EXPECT_EQ(static_cast<int>(models.size()), std::min(opponents, 5)) << "a grid of different trucks";
}

INSTANTIATE_TEST_SUITE_P(Scenes, DrivingScenes,
                         ::testing::Values(SceneCase{"Mission", "Gameplay", modes::kMain},
                                           SceneCase{"FreeDrive", "Gameplay", modes::kFree},
                                           SceneCase{"FreeStart", "Gameplay", modes::kThird},
                                           SceneCase{"FreeDriveLevel", "FreeDrive", modes::kFree},
                                           SceneCase{"Race", "Racing", modes::kRace},
                                           SceneCase{"Snow", "Racing", modes::kSnow}),
                         [](const auto& info) { return std::string(info.param.name); });

// Crates set on each model's cargo places come to rest inside its bed: on the floor, between the walls.
class AssembledVehicles : public test::World {};

TEST_F(AssembledVehicles, EveryModelCarriesItsLoadInItsOwnBed) {
    GameObject* ground = GameObject::create("Ground");
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>()->setSize({400.0f, 1.0f, 400.0f});
    const auto& list = vehicleContent().vehicles;
    std::vector<std::vector<Handle<GameObject>>> crates(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        VehicleParts parts;
        parts.cargoBed = true;
        const AssembledVehicle v =
            assembleVehicle(i, {12.0f * static_cast<float>(i), 0.0f, 0.0f}, 0.0f, parts);
        for (const glm::vec3& at : v.fit.cargoPlaces(6, 0.7f)) {
            GameObject* crate = GameObject::create(list[i].name + "Crate");
            crates[i].emplace_back(crate);
            crate->transform().setPosition(v.root->transform().transformPoint(at));
            crate->transform().setLocalScale(glm::vec3(0.7f));
            crate->addComponent<BoxCollider>();
            crate->addComponent<Rigidbody>()->setMass(25.0f);
        }
    }
    seconds(3.0);
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject* truck = GameObject::find(list[i].name);
        ASSERT_NE(truck, nullptr);
        const VehicleFit fit = vehicleFit(list[i]);
        int aboard = 0;
        for (const Handle<GameObject>& h : crates[i]) {
            GameObject* crate = h.get();
            ASSERT_NE(crate, nullptr);
            const glm::vec3 local = truck->transform().inverseTransformPoint(crate->transform().position());
            if (local.y > fit.bed.floorY && local.y < fit.bed.floorY + 1.6f &&
                local.z < fit.bed.front + 0.1f && local.z > fit.bed.back - 0.1f &&
                std::abs(local.x) < fit.bed.halfWidth + 0.1f)
                ++aboard;
        }
        EXPECT_EQ(aboard, 6) << list[i].name;
    }
}

// The model moves as the physics says: the wheels turn as fast as the ground goes by, the front ones
// steer, the exhaust puffs with the throttle, and the brake and reversing lights light when the truck
// brakes and backs up.
TEST_F(AssembledVehicles, WheelsTurnFrontWheelsSteerTheExhaustPuffsAndTheLampsLight) {
    GameObject* ground = GameObject::create("Ground");
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>()->setSize({400.0f, 1.0f, 400.0f});
    const AssembledVehicle v = assembleVehicle(0, glm::vec3(0.0f), 0.0f);
    auto* lights = v.root->getComponent<VehicleLights>();
    ASSERT_NE(lights, nullptr);
    ASSERT_FALSE(lights->brakeLamps.empty());
    ASSERT_FALSE(lights->reverseLamps.empty());
    seconds(1.0);
    EXPECT_EQ(lights->brakeLamps[0]->color().r, lights->brakeOff.r);
    auto* exhaust = v.root->getComponent<ExhaustPuffs>();
    ASSERT_NE(exhaust, nullptr);
    ASSERT_NE(exhaust->emitter.get(), nullptr);
    EXPECT_FLOAT_EQ(exhaust->emitter->rate, exhaust->idleRate) << "a puff now and then at idle";
    v.car->throttleInput = 0.5f;
    seconds(2.0);
    EXPECT_GT(exhaust->emitter->rate, 3.0f * exhaust->idleRate) << "puffing with the throttle";
    // Spin of the rear wheel's visual over a tenth of a second against the ground's speed under it.
    Transform* rear = v.root->transform().find("WheelRLVisual");
    WheelController* rearWheel =
        v.root->transform().find("WheelRL")->gameObject()->getComponent<WheelController>();
    const glm::quat before = glm::inverse(v.root->transform().rotation()) * rear->rotation();
    frames(6);
    const glm::quat after = glm::inverse(v.root->transform().rotation()) * rear->rotation();
    const float turned = glm::angle(glm::inverse(before) * after);
    EXPECT_NEAR(turned, rearWheel->groundSpeed() / rearWheel->radius() * 0.1f, 0.08f)
        << "rolls with the ground";
    // Steering turns the front wheels about the vertical and leaves the rear ones straight.
    v.car->steerInput = 1.0f;
    seconds(0.6);
    auto heading = [&](const char* wheel) {
        const glm::vec3 axle = glm::inverse(v.root->transform().rotation()) *
                               (v.root->transform().find(wheel)->rotation() * glm::vec3(1.0f, 0.0f, 0.0f));
        return glm::degrees(std::atan2(-axle.z, axle.x));
    };
    EXPECT_GT(std::abs(heading("WheelFLVisual")), 15.0f);
    EXPECT_NEAR(heading("WheelRLVisual"), 0.0f, 1.0f);
    v.car->steerInput = 0.0f;
    v.car->throttleInput = 0.0f;
    v.car->brakeInput = 1.0f;
    frames(3);
    EXPECT_TRUE(lights->braking());
    EXPECT_EQ(lights->brakeLamps[0]->color().r, lights->brakeOn.r) << "brake lights under braking";
    EXPECT_EQ(lights->reverseLamps[0]->color().r, lights->reverseOff.r);
    // Held at a standstill, the pedal backs the truck up: the reversing lights come on.
    seconds(4.0);
    EXPECT_LT(v.car->forwardSpeed(), -0.5f);
    EXPECT_TRUE(lights->reversing());
    EXPECT_EQ(lights->reverseLamps[0]->color().r, lights->reverseOn.r);
}

// Each drawn wheel hangs where its spring has it: a plank under one front wheel pushes that wheel up
// towards the body and lets the other hang lower, by what the springs say.
TEST_F(AssembledVehicles, EachDrawnWheelRidesOnItsOwnSpring) {
    GameObject* ground = GameObject::create("Ground");
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>()->setSize({400.0f, 1.0f, 400.0f});
    const AssembledVehicle v = assembleVehicle(0, glm::vec3(0.0f), 0.0f);
    WheelController* left =
        v.root->transform().find("WheelFL")->gameObject()->getComponent<WheelController>();
    WheelController* right =
        v.root->transform().find("WheelFR")->gameObject()->getComponent<WheelController>();
    GameObject* plank = GameObject::create("Plank");
    const glm::vec3 under = left->transform().position();
    plank->transform().setPosition({under.x, 0.06f, under.z});
    plank->addComponent<BoxCollider>()->setSize({0.8f, 0.12f, 1.4f});
    seconds(2.0);
    auto hubHeight = [&](const char* name) {
        return v.root->transform().inverseTransformPoint(v.root->transform().find(name)->position()).y;
    };
    for (const char* name : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        WheelController* w = v.root->transform().find(name)->gameObject()->getComponent<WheelController>();
        ASSERT_TRUE(w->isGrounded()) << name;
        const float expected =
            w->transform().localPosition().y - w->springLength() * (1.0f - w->compression());
        EXPECT_NEAR(hubHeight((std::string(name) + "Visual").c_str()), expected, 0.01f) << name;
    }
    EXPECT_GT(left->compression() - right->compression(), 0.1f) << "the plank pushes the left spring in";
    EXPECT_GT(hubHeight("WheelFLVisual") - hubHeight("WheelFRVisual"), 0.035f) << "the left wheel rides up";
}

// The body rides on its springs: it leans out of a steady bend, dips its nose under the brakes and
// squats under full throttle, by a few degrees, every vehicle alike.
TEST_F(AssembledVehicles, TheBodyLeansInABendAndPitchesUnderTheBrakesAndTheThrottle) {
    const auto& list = vehicleContent().vehicles;
    for (size_t i = 0; i < list.size(); ++i) {
        // Ground of its own for each: a ray near the middle of a box is exact, far out on a huge one not.
        const glm::vec3 start{500.0f * static_cast<float>(i), 0.0f, 0.0f};
        GameObject* ground = GameObject::create("Ground");
        ground->transform().setPosition(start + glm::vec3(0.0f, -0.5f, 60.0f));
        ground->addComponent<BoxCollider>()->setSize({300.0f, 1.0f, 300.0f});
        const AssembledVehicle v = assembleVehicle(i, start, 0.0f);
        Transform& t = v.root->transform();
        auto pitch = [&] { return glm::degrees(std::asin(t.forward().y)); };
        auto roll = [&] { return glm::degrees(std::asin(t.right().y)); };
        seconds(1.0);
        const float level = pitch(), upright = roll();
        v.car->throttleInput = 1.0f;
        float squat = 0.0f;
        for (int k = 0; k < 90; ++k) {
            frames(1);
            squat = std::max(squat, pitch() - level);
        }
        while (v.car->forwardSpeed() < 50.0f / 3.6f) frames(1);
        v.car->throttleInput = 0.0f;
        v.car->brakeInput = 1.0f;
        float dive = 0.0f;
        for (int k = 0; k < 60; ++k) {
            frames(1);
            dive = std::max(dive, level - pitch());
        }
        v.car->brakeInput = 0.0f;
        v.car->throttleInput = 1.0f;
        while (v.car->forwardSpeed() < 40.0f / 3.6f) frames(1);
        v.car->throttleInput = 0.3f;
        v.car->steerInput = 0.6f;
        seconds(2.0);
        // Over the next second: the mean lean and sideways pull.
        float lean = 0.0f, lateral = 0.0f;
        for (int k = 0; k < 60; ++k) {
            frames(1);
            lean += (roll() - upright) / 60.0f;
            lateral +=
                glm::length(v.car->body()->velocity()) * v.car->body()->angularVelocity().y / 9.81f / 60.0f;
        }
        ASSERT_GT(lateral, 0.5f) << list[i].name << ": a hard bend (g)";
        // Turning right, the body leans out to the left: its right side rises.
        EXPECT_GT(lean, 1.5f) << list[i].name;
        EXPECT_LT(lean, 7.0f) << list[i].name;
        EXPECT_GT(dive, 0.8f) << list[i].name << ": nose down under the brakes";
        EXPECT_LT(dive, 6.0f) << list[i].name;
        EXPECT_GT(squat, 0.4f) << list[i].name << ": nose up under the throttle";
        EXPECT_LT(squat, 4.0f) << list[i].name;
        v.root->setActive(false);
        ground->setActive(false);
    }
}

// Far from the camera a vehicle leaves out its small parts; near it, they are back.
TEST_F(AssembledVehicles, AFarVehicleLeavesOutItsSmallParts) {
    GameObject* ground = GameObject::create("Ground");
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>()->setSize({400.0f, 1.0f, 400.0f});
    const AssembledVehicle v = assembleVehicle(0, glm::vec3(0.0f), 0.0f);
    GameObject* cam = GameObject::create("Camera");
    cam->addComponent<Camera>();
    cam->transform().setPosition({0.0f, 3.0f, -10.0f});
    auto* lod = v.root->getComponent<VehicleLod>();
    ASSERT_NE(lod, nullptr);
    ASSERT_GT(lod->details.size(), 8u);
    frames(2);
    auto shown = [&] {
        int n = 0;
        for (const auto& h : lod->details) n += h.get() && h->activeSelf();
        return n;
    };
    EXPECT_EQ(shown(), static_cast<int>(lod->details.size()));
    EXPECT_TRUE(v.root->transform().find("Body")->gameObject()->activeInHierarchy());
    cam->transform().setPosition({0.0f, 3.0f, -150.0f});
    frames(2);
    EXPECT_TRUE(lod->far());
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(v.root->transform().find("Body")->gameObject()->activeInHierarchy())
        << "the body still shows";
    cam->transform().setPosition({0.0f, 3.0f, -10.0f});
    frames(2);
    EXPECT_EQ(shown(), static_cast<int>(lod->details.size()));
}

}  // namespace
}  // namespace br
