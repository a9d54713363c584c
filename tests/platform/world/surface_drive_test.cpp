// The surfaces painted on the ground, as the truck's tyres feel them: parked on a slope (brakes or
// handbrake held) it holds on dirt and slides on ice; on flat ground mud slows its start and sand its top
// speed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/wheel_controller.h"
#include "platform/world/terrain_collider.h"
#include "support/world.h"

namespace br {
namespace {

class SurfaceDrive : public test::World {
  protected:
    /// Ground 300 m across rising `slopeDegrees` towards +Z, painted all over with `kind`.
    void ground(SurfaceKind kind, float slopeDegrees) {
        auto field = std::make_shared<Heightfield>(151, 300.0f);
        const float rise = std::tan(glm::radians(slopeDegrees));
        for (int j = 0; j < field->resolution(); ++j)
            for (int i = 0; i < field->resolution(); ++i) {
                field->setSample(i, j, rise * field->point(i, j).z);
                field->paint(i, j, kind);
            }
        GameObject::create("Ground")->addComponent<TerrainCollider>()->setField(field);
    }
    /// The truck at (0, z) facing up the slope (+Z), or down it, settled on its wheels.
    CarController* truck(float z, float slopeDegrees, bool facingDown = false) {
        SimpleVehicleDesc model;
        const float y = std::tan(glm::radians(slopeDegrees)) * z;
        GameObject* g = buildSimpleVehicle(model, {0.0f, restingHeight(model, y) + 0.3f, z});
        g->transform().setEulerAngles(
            {facingDown ? slopeDegrees : -slopeDegrees, facingDown ? 180.0f : 0.0f, 0.0f});
        return g->getComponent<CarController>();
    }
    /// Seconds of full throttle until the truck does `kmh`, or -1 within `limit` seconds.
    float timeTo(CarController* car, float kmh, float limit) {
        car->throttleInput = 1.0f;
        for (int frame = 1; frame <= static_cast<int>(limit * 60.0f); ++frame) {
            frames(1);
            if (car->forwardSpeed() * 3.6f >= kmh) return static_cast<float>(frame) / 60.0f;
        }
        return -1.0f;
    }
};

struct SlopeCase {
    const char* name;
    SurfaceKind surface;
    /// Held by the handbrake on the rear wheels alone (otherwise every wheel's brake), facing up or down.
    bool handbrake = false;
    bool facingDown = false;
};

class ParkedOnASlope : public SurfaceDrive, public ::testing::WithParamInterface<SlopeCase> {
  protected:
    float creep() {
        ground(GetParam().surface, 15.0f);
        CarController* car = truck(0.0f, 15.0f, GetParam().facingDown);
        // Parked: the handbrake on, or every wheel's brake held as a vehicle on show holds them.
        if (GetParam().handbrake)
            car->handbrakeInput = 1.0f;
        else
            car->garageMode = true;
        seconds(2.0);  // settles onto its springs
        for (WheelController* w : car->wheels()) EXPECT_EQ(w->surface(), GetParam().surface);
        const glm::vec3 parked = car->transform().position();
        seconds(10.0);
        return glm::distance(car->transform().position(), parked);
    }
};

TEST_P(ParkedOnASlope, HoldsOnGrippyGround) { EXPECT_LT(creep(), 0.10f); }

INSTANTIATE_TEST_SUITE_P(
    Surfaces, ParkedOnASlope,
    ::testing::Values(SlopeCase{"Dirt", SurfaceKind::Dirt}, SlopeCase{"Asphalt", SurfaceKind::Asphalt},
                      SlopeCase{"DirtHandbrakeFacingUp", SurfaceKind::Dirt, true},
                      SlopeCase{"DirtHandbrakeFacingDown", SurfaceKind::Dirt, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

class ParkedOnIce : public ParkedOnASlope {};

TEST_P(ParkedOnIce, Slides) { EXPECT_GT(creep(), 3.0f); }

INSTANTIATE_TEST_SUITE_P(Surfaces, ParkedOnIce, ::testing::Values(SlopeCase{"Ice", SurfaceKind::Ice}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceDrive, MudTakesAtLeastTwiceAsLongTo30AsAsphalt) {
    auto start = [&](SurfaceKind kind) {
        ground(kind, 0.0f);
        CarController* car = truck(-120.0f, 0.0f);
        seconds(1.0);
        const float t = timeTo(car, 30.0f, 30.0f);
        destroy(car->gameObject());
        destroy(find("Ground"));
        frames(1);
        return t;
    };
    const float asphalt = start(SurfaceKind::Asphalt);
    const float mud = start(SurfaceKind::Mud);
    ASSERT_GT(asphalt, 0.0f);
    ASSERT_GT(mud, 0.0f) << "never reached 30 km/h on mud";
    EXPECT_GE(mud, 2.0f * asphalt) << "asphalt " << asphalt << " s, mud " << mud << " s";
}

// The hold lets go the moment the brakes do: a truck pulling away from a standstill with its brakes
// held gets going as fast as one that stood free.
TEST_F(SurfaceDrive, PullsAwayFromAHoldWithoutDrag) {
    auto pullAway = [&](bool held) {
        ground(SurfaceKind::Asphalt, 0.0f);
        CarController* car = truck(-120.0f, 0.0f);
        car->garageMode = held;
        seconds(1.0);
        car->garageMode = false;
        const float t = timeTo(car, 30.0f, 10.0f);
        destroy(car->gameObject());
        destroy(find("Ground"));
        frames(1);
        return t;
    };
    const float free = pullAway(false);
    const float held = pullAway(true);
    ASSERT_GT(free, 0.0f);
    EXPECT_NEAR(held, free, 0.05f * free) << "free " << free << " s, held " << held << " s";
}

TEST_F(SurfaceDrive, TopSpeedOnSandIsLowerThanOnAsphalt) {
    auto top = [&](SurfaceKind kind) {
        ground(kind, 0.0f);
        CarController* car = truck(-140.0f, 0.0f);
        seconds(1.0);
        car->throttleInput = 1.0f;
        float fastest = 0.0f;
        for (int i = 0; i < 15 * 60; ++i) {
            frames(1);
            fastest = std::max(fastest, car->forwardSpeed());
        }
        destroy(car->gameObject());
        destroy(find("Ground"));
        frames(1);
        return fastest * 3.6f;
    };
    const float asphalt = top(SurfaceKind::Asphalt);
    const float sand = top(SurfaceKind::Sand);
    EXPECT_LT(sand, 0.9f * asphalt) << "asphalt " << asphalt << " km/h, sand " << sand << " km/h";
}

}  // namespace
}  // namespace br
