// The ground answers the wheels: dust over sand and none over asphalt, a splash when the wheels come into
// water, tracks laid on soft ground that fade, and fewer of them at a lower quality.
#include "platform/vehicles/ground_effects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/physics/collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/wheel_controller.h"
#include "platform/world/world.h"
#include "platform/world/world_fixture.h"
#include "support/world.h"

namespace br {
namespace {

// Lays box ground under a built truck, drives it through its CarController inputs, and reads the
// live counts that GroundEffects reports. Each test puts the ground or world down first, then the
// truck, then lets a second pass so that it settles before any throttle.
class GroundEffectsTest : public test::World {
  protected:
    static void groundAt(glm::vec3 centre, SurfaceKind kind) {
        GameObject* g = GameObject::create("ground");
        // The box is 1 m tall about its centre, so lowering it by half a metre puts its top face
        // at centre.y: for 0 it spans -1 to 0.
        g->transform().setPosition(centre + glm::vec3(0.0f, -0.5f, 0.0f));
        auto* c = g->addComponent<BoxCollider>();
        // At 120 m wide, slabs centred at x = 0 and x = 200 cover -60 to 60 and 140 to 260, so
        // they never overlap and each truck feels one surface only.
        c->setSize({120.0f, 1.0f, 400.0f});
        c->surface = kind;
    }
    static GroundEffects* truckAt(glm::vec3 at, int quality = 5) {
        SimpleVehicleDesc model;
        GameObject* v = buildSimpleVehicle(model, at + glm::vec3(0.0f, restingHeight(model, at.y), 0.0f));
        v->getComponent<CarController>()->tractionControl = 0.3f;  // as the game's vehicles have
        auto* fx = v->addComponent<GroundEffects>();
        fx->qualityLevel = quality;
        return fx;
    }
};

TEST_F(GroundEffectsTest, DustRisesOverSandInItsColourAndNotOverAsphalt) {
    groundAt({0, 0, 0}, SurfaceKind::Asphalt);
    groundAt({200, 0, 0}, SurfaceKind::Sand);
    GroundEffects* road = truckAt({0, 0, -150});
    GroundEffects* dune = truckAt({200, 0, -150});
    seconds(1.0);
    EXPECT_EQ(dune->dustParticles(), 0) << "standing still raises nothing";
    for (GroundEffects* fx : {road, dune}) fx->getComponent<CarController>()->throttleInput = 0.6f;
    int mostOnRoad = 0;
    // The asphalt count is taken as a peak over every frame, because a puff that had died out by
    // the end would be missed by a single reading.
    for (int i = 0; i < 180; ++i) {
        frames(1);
        mostOnRoad = std::max(mostOnRoad, road->dustParticles());
    }
    EXPECT_EQ(mostOnRoad, 0) << "nothing on asphalt";
    EXPECT_EQ(road->trackRibbons(), 0) << "a rolling tyre marks no asphalt";
    EXPECT_GT(dune->dustParticles(), 20);
    const Color sand = dune->dustColor(SurfaceKind::Sand);
    int throwing = 0;
    // Emitters are found by name, numbered from 1. All four children must exist, even on wheels
    // that throw nothing, since the result of find is used unchecked.
    for (int k = 1; k <= 4; ++k) {
        auto* emitter = dune->transform()
                            .find("WheelDust" + std::to_string(k))
                            ->gameObject()
                            ->getComponent<ParticleEmitter>();
        ASSERT_NE(emitter, nullptr);
        // A wheel with no live particles is left out of the colour check and of the count, which
        // is how the total comes to two rather than four.
        if (emitter->particles().empty()) continue;
        ++throwing;
        EXPECT_NEAR(emitter->startColor.r, sand.r, 1e-4f);
        EXPECT_NEAR(emitter->startColor.b, sand.b, 1e-4f);
    }
    EXPECT_EQ(throwing, 2) << "the two driven wheels";
    EXPECT_GT(dune->trackRibbons(), 0) << "sand takes tracks";
}

TEST_F(GroundEffectsTest, WheelsComingIntoWaterSplashAndWade) {
    WorldDesc desc = test::flatWorldDesc("pond", 160.0f, 81);
    WaterDesc lake;
    lake.name = "pond";
    lake.center = {0.0f, 0.0f};
    lake.radius = 20.0f;
    lake.level = 0.0f;
    lake.depth = 0.6f;
    desc.water.push_back(lake);
    buildWorld(std::make_shared<const WorldDesc>(desc));
    // The lake's edge is 20 m from the origin, so the truck starts 10 m short of it, on dry
    // ground.
    GroundEffects* fx = truckAt({0.0f, 0.0f, -30.0f});
    seconds(1.0);
    fx->getComponent<CarController>()->throttleInput = 0.5f;
    bool inWater = false;
    int splashBefore = 0;
    // Gives up after 480 frames. The first frame with a wet wheel ends the loop and is kept out of
    // splashBefore, so that maximum covers dry frames only.
    for (int i = 0; i < 60 * 8 && !inWater; ++i) {
        frames(1);
        for (WheelController* w : fx->getComponent<CarController>()->wheels())
            inWater |= w->contact().inWater;
        if (!inWater) splashBefore = std::max(splashBefore, fx->splashParticles());
    }
    ASSERT_TRUE(inWater) << "never reached the water";
    EXPECT_EQ(splashBefore, 0) << "no splash on dry ground";
    // Read in the same frame that first reported water, so the splash must appear with the contact
    // and not some frames later.
    EXPECT_GT(fx->splashParticles(), 4) << "a splash as the wheels come in";
    seconds(1.5);
    EXPECT_GT(fx->splashParticles(), 0) << "a wake while wading";
}

struct TrackCase {
    const char* name;
    int quality;
    bool tracks;
};

class Tracks : public GroundEffectsTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(Tracks, SoftGroundTakesTracksThatFade) {
    groundAt({0, 0, 0}, SurfaceKind::Dirt);
    GroundEffects* fx = truckAt({0, 0, -150}, GetParam().quality);
    // Shortened before any track is laid, so that the waits below can outlast it.
    fx->trackLife = 6.0f;
    seconds(1.0);
    auto* car = fx->getComponent<CarController>();
    car->throttleInput = 0.5f;
    seconds(3.0);
    car->throttleInput = 0.0f;
    car->handbrakeInput = 1.0f;
    car->brakeInput = 1.0f;
    seconds(1.5);
    car->brakeInput = 0.0f;  // held longer, the pedal would back it up
    // The truck has to be at rest from here on: fresh tracks laid during the waits would keep the
    // final count above zero.
    ASSERT_LT(std::abs(car->forwardSpeed()), 0.2f);
    if (!GetParam().tracks) {
        EXPECT_EQ(fx->trackRibbons(), 0);
        return;
    }
    const int laid = fx->trackRibbons();
    EXPECT_GT(laid, 0);
    // The first ribbon of a wheel that leaves tracks (at medium quality, only the rear ones do).
    LineRenderer* line = nullptr;
    int marking = 0;
    // Counting down leaves line on the lowest-numbered wheel that has a track, while marking
    // counts them all: four at quality 5, two at quality 2.
    for (int w = 4; w >= 1; --w)
        if (Transform* t = fx->transform().find("WheelTrack" + std::to_string(w) + "_1")) {
            line = t->gameObject()->getComponent<LineRenderer>();
            ++marking;
        }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(marking, GetParam().quality >= 4 ? 4 : 2);
    // Compared as a ratio, so the starting opacity doesn't matter: a fresh alpha of 0.5 must drop
    // below 0.35 within 3 s.
    const float fresh = line->color.a;
    seconds(3.0);
    EXPECT_LT(line->color.a, 0.7f * fresh) << "fading";
    EXPECT_GT(fx->trackRibbons(), 0);
    seconds(4.0);
    // 3 s and 4 s make 7 s at rest, longer than the 6 s track life, so even the newest marks have
    // expired. The ribbon behind line may be gone by now, so only the count is read.
    EXPECT_EQ(fx->trackRibbons(), 0) << "faded out and cleared";
}

INSTANTIATE_TEST_SUITE_P(Quality, Tracks,
                         ::testing::Values(TrackCase{"High", 5, true}, TrackCase{"Medium", 2, true},
                                           TrackCase{"Low", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace br
