/*
 * Runs a particle emitter in a test world and checks how many particles are alive over time, how
 * they move and fade, and how the cap limits bursts. The first test steps time; the second steps
 * none, so its counts come straight from enabling and emitting.
 */
#include "platform/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "support/world.h"

namespace br::test {
namespace {

using Particles = World;

TEST_F(Particles, EmitAtTheirRateLiveTheirLifetimeAndFade) {
    GameObject* g = GameObject::create("dust");
    g->transform().setPosition({1.0f, 2.0f, 3.0f});
    auto* e = g->addComponent<ParticleEmitter>();
    e->rate = 30.0f;
    e->lifetime = 1.0f;
    // With no acceleration the launch velocity never turns, so the height and speed bounds below
    // hold at any age.
    e->acceleration = glm::vec3(0.0f);
    seconds(0.5);
    EXPECT_NEAR(static_cast<int>(e->particles().size()), 15, 1);
    float highest = 0.0f;
    for (const auto& p : e->particles()) {
        EXPECT_GE(p.position.y, 2.0f) << "thrown up, never down";
        EXPECT_LE(glm::length(p.velocity), e->speed + 1e-4f);
        highest = std::max(highest, p.position.y);
    }
    EXPECT_GT(highest, 2.5f);
    seconds(1.0);
    // Births and deaths balance out at rate x mean life.
    EXPECT_GT(e->particles().size(), 15u);
    EXPECT_LT(e->particles().size(), 31u);
    e->emitting = false;
    seconds(1.05);
    EXPECT_TRUE(e->particles().empty());

    // Age 1 of life 2 is the halfway point, so the size is the mean of both ends.
    ParticleEmitter::Particle p;
    p.life = 2.0f;
    p.age = 1.0f;
    EXPECT_NEAR(e->sizeOf(p), 0.5f * (e->startSize + e->endSize), 1e-5f);
    EXPECT_NEAR(e->colorOf(p).a, 0.4f, 1e-5f);
}

TEST_F(Particles, ABurstComesAtEveryEnableAndTheCapHolds) {
    GameObject* g = GameObject::create("coins");
    // Inactive while configured, so the first enable already sees the burst of 40.
    g->setActive(false);
    auto* e = g->addComponent<ParticleEmitter>();
    e->rate = 0.0f;
    e->burst = 40;
    e->maxParticles = 50;
    g->setActive(true);
    EXPECT_EQ(e->particles().size(), 40u);
    g->setActive(false);
    g->setActive(true);
    // 40 survivors plus 40 new would be 80; the cap stops at 50.
    EXPECT_EQ(e->particles().size(), 50u);
    e->lifetime = std::nanf("");
    e->emit(5);
    EXPECT_EQ(e->particles().size(), 50u);
}

}  // namespace
}  // namespace br::test
