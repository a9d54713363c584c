// Water: bodies float at the depth their density gives, heavier ones sink, drag slows them, and coming
// in and going out raise one event each; a truck wades a ford and sinks in deep water.
#include "platform/world/water.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/wheel_controller.h"
#include "platform/world/world.h"
#include "platform/world/world_fixture.h"
#include "support/world.h"

namespace br {
namespace {

// Flat ground with a lake 40 m across whose surface is at 0 and bed `depth` metres down.
WorldDesc pondDesc(float depth = 5.0f) {
    WorldDesc w = test::flatWorldDesc("pond", 120.0f, 61);
    WaterDesc lake;
    lake.name = "pond";
    lake.center = {0.0f, 0.0f};
    lake.radius = 20.0f;
    lake.level = 0.0f;
    lake.depth = depth;
    w.water.push_back(lake);
    return w;
}

class Water : public test::World {
  protected:
    Water() {
        GameObject* root = buildWorld(std::make_shared<const WorldDesc>(pondDesc()));
        world = root->getComponent<br::World>();
        water = world->water().front();
        water->entered.add(this, [this](Rigidbody*) { ++entered; });
        water->left.add(this, [this](Rigidbody*) { ++left; });
    }
    /// A raft 2 x 0.5 x 2 m (2 m^3; wide, so it floats flat) of `density` kg/m^3 whose bottom is `above`
    /// metres over the surface.
    Rigidbody* raft(float density, float above, glm::vec2 at = {0.0f, 0.0f}) {
        GameObject* g = GameObject::create("Raft");
        g->transform().setPosition({at.x, 0.25f + above, at.y});
        g->addComponent<BoxCollider>()->setSize({2.0f, 0.5f, 2.0f});
        auto* body = g->addComponent<Rigidbody>();
        body->setMass(2.0f * density);
        return body;
    }
    br::World* world = nullptr;
    WaterVolume* water = nullptr;
    int entered = 0, left = 0;
};

TEST_F(Water, ALighterBoxFloatsAtTheDepthItsDensityGives) {
    for (float density : {250.0f, 500.0f, 800.0f}) {
        Rigidbody* body = raft(density, 0.05f, {(density - 500.0f) / 50.0f, 0.0f});
        seconds(6.0);
        // It sinks until it pushes aside its own weight of water: a draft of density / 1000 of its height.
        const float draft = 0.5f * density / 1000.0f;
        const float bottom = body->transform().position().y - 0.25f;
        EXPECT_NEAR(-bottom, draft, 0.1f * draft) << density << " kg/m^3";
        EXPECT_NEAR(water->submergedVolume(body), 2.0f * density / 1000.0f, 0.2f * density / 1000.0f);
        EXPECT_GT(body->transform().up().y, 0.99f) << "floats flat";
        EXPECT_LT(glm::length(body->velocity()), 0.05f) << "drag settles it";
        destroy(body->gameObject());
        frames(1);
    }
}

TEST_F(Water, AHeavierBoxSinksToTheBed) {
    Rigidbody* body = raft(2500.0f, 0.05f);
    seconds(6.0);
    EXPECT_LT(body->transform().position().y, -4.0f);
    EXPECT_TRUE(water->holds(body));
}

TEST_F(Water, ComingInAndGoingOutRaiseOneEventEach) {
    Rigidbody* body = raft(500.0f, 1.0f);
    seconds(0.2);
    EXPECT_EQ(entered, 0) << "still in the air";
    seconds(4.0);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(water->holds(body));
    // Lifted out onto the dry bank.
    body->transform().setPosition({40.0f, 1.0f, 0.0f});
    body->setVelocity(glm::vec3(0.0f));
    seconds(1.0);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(water->holds(body));
    // A body beside the lake never touches it.
    raft(500.0f, 0.5f, {30.0f, 0.0f});
    seconds(2.0);
    EXPECT_EQ(entered, 1);
}

TEST_F(Water, ABodyDestroyedInTheWaterRaisesNothingMore) {
    Rigidbody* body = raft(500.0f, 0.05f);
    seconds(1.0);
    ASSERT_EQ(entered, 1);
    destroy(body->gameObject());
    seconds(1.0);
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(water->holds(body));
}

TEST_F(Water, OnlyWhatLiesOverTheWaterIsCovered) {
    EXPECT_TRUE(water->covers({0.0f, 0.0f}));
    EXPECT_TRUE(water->covers({19.5f, 0.0f}));
    EXPECT_FALSE(water->covers({20.5f, 0.0f}));
    auto* river = GameObject::create("River")->addComponent<WaterVolume>();
    river->shape = WaterShape::River;
    river->line = {{0.0f, 0.0f}, {100.0f, 0.0f}};
    river->halfWidth = 4.0f;
    EXPECT_TRUE(river->covers({50.0f, 3.5f}));
    EXPECT_FALSE(river->covers({50.0f, 4.5f}));
    EXPECT_FALSE(river->covers({-5.0f, 0.0f}));
}

// A truck is mostly steel and flooded cab: in a ford it wades on its wheels, in deep water it goes to the
// bed, rather than bobbing on the surface like a box of air.
struct TruckWaterCase {
    const char* name;
    float depth;  // metres of water over the middle of the lake's bed
};

class TruckInWater : public test::World, public ::testing::WithParamInterface<TruckWaterCase> {};

TEST_P(TruckInWater, SitsOnTheBedAndDrivesOn) {
    GameObject* root = buildWorld(std::make_shared<const WorldDesc>(pondDesc(GetParam().depth)));
    WaterVolume* water = root->getComponent<br::World>()->water().front();
    SimpleVehicleDesc model;
    GameObject* truck = buildSimpleVehicle(model, {0.0f, restingHeight(model, 0.0f), 0.0f});
    auto* car = truck->getComponent<CarController>();
    seconds(4.0);
    ASSERT_TRUE(water->holds(car->body()));
    for (WheelController* w : car->wheels()) {
        EXPECT_TRUE(w->isGrounded()) << w->gameObject()->name();
        const WheelContact c = w->contact();
        EXPECT_TRUE(c.inWater) << w->gameObject()->name();
        EXPECT_NEAR(c.waterDepth, GetParam().depth, 0.3f) << "the tyre stands on the bed";
    }
    const float bottom = truck->transform().position().y + model.bodyHeight - 0.5f * model.bodySize.y;
    const float top = bottom + model.bodySize.y;
    if (GetParam().depth > model.bodyHeight + 0.5f * model.bodySize.y + 0.5f)
        EXPECT_LT(top, 0.0f) << "under the surface";
    else
        EXPECT_LT(bottom, -0.2f) << "wading, not floating";
    const glm::vec3 before = truck->transform().position();
    car->throttleInput = 1.0f;
    seconds(3.0);
    EXPECT_GT(glm::distance(before, truck->transform().position()), 0.8f) << "drives on the bed";
}

INSTANTIATE_TEST_SUITE_P(Depths, TruckInWater,
                         ::testing::Values(TruckWaterCase{"Ford", 1.2f}, TruckWaterCase{"Deep", 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Buoyancy, ShareForADensity) {
    EXPECT_FLOAT_EQ(Buoyancy::shareFor(1000.0f, 10.0f, 2000.0f), 0.05f);
    EXPECT_FLOAT_EQ(Buoyancy::shareFor(1000.0f, 0.1f, 2000.0f), 1.0f) << "never more than the colliders";
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FLOAT_EQ(Buoyancy::shareFor(bad, 10.0f, 2000.0f), 1.0f);
        EXPECT_FLOAT_EQ(Buoyancy::shareFor(1000.0f, bad, 2000.0f), 1.0f);
        EXPECT_FLOAT_EQ(Buoyancy::shareFor(1000.0f, 10.0f, bad), 1.0f);
    }
}

}  // namespace
}  // namespace br
