// A scene's colliders leave the physics world together when the scene goes: queries made while it goes
// see only what is still there, and nothing of it stays behind in Bullet's world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include "physics_helpers.h"

#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

using Lines = std::vector<std::string>;

/// Casts a ray straight down from 5 m above its object when it is disabled, and notes what it hit.
struct DownProbe : Component {
    Lines* sink = nullptr;
    void onDisable() override {
        RaycastHit hit;
        glm::vec3 from = transform().position() + glm::vec3(0, 5, 0);
        if (!raycast(from, {0, -1, 0}, 50, hit))
            sink->push_back(gameObject()->name() + ":nothing");
        else
            sink->push_back(gameObject()->name() + ":" + hit.collider->gameObject()->name() + "@" +
                            std::to_string(static_cast<int>(hit.distance * 10.0f + 0.5f)));
    }
};

class SceneTeardown : public test::World {
  protected:
    SceneTeardown() {
        // A floor that survives loads, 10 m under the yard.
        test::staticBox("floor", {0, -10, 0}, {40, 1, 40})->dontDestroyOnLoad();
        addScene("Empty", nullptr);
        addScene("Yard", [this](Scene&) {
            // Roots go from the last: the upper probe first (crate and ground still there), then the
            // crate, then the lower probe (only the ground left), then the ground.
            test::staticBox("ground", {0, 0, 0}, {10, 1, 10});
            probe("lower");
            test::staticBox("crate", {0, 2, 0}, {1, 1, 1});
            probe("upper");
        });
    }
    void probe(const std::string& name) {
        GameObject* g = GameObject::create(name);
        g->addComponent<DownProbe>()->sink = &seen;
    }
    Lines seen;
};

TEST_F(SceneTeardown, RaysCastWhileTheSceneGoesSeeOnlyWhatIsStillThere) {
    loadNow("Yard");
    frames(2);
    loadNow("Empty");
    // From 5 m up: the crate's top at 2.5 m, the ground's at 0.5 m.
    EXPECT_EQ(seen, (Lines{"upper:crate@25", "lower:ground@45"}));
    RaycastHit hit;
    ASSERT_TRUE(raycast({0, 5, 0}, {0, -1, 0}, 50, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "floor");
    EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);
}

TEST_F(SceneTeardown, NothingOfTheSceneStaysInBulletAndALoadAgainIsWhole) {
    // A ball of the persistent set resting on the yard's crate, inside a trigger of the yard.
    GameObject* ball = test::body("ball", {0, 3, 0}, test::Shape::Sphere, true);
    ball->dontDestroyOnLoad();
    auto* ballLog = ball->addComponent<test::EventLog>();
    addScene("Gated", [](Scene&) {
        test::staticBox("crate", {0, 2, 0}, {1, 1, 1});
        test::staticBox("gate", {0, 3, 0}, {3, 3, 3}, true);
    });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ball->transform().setPosition({0, 3, 0});
        ball->getComponent<Rigidbody>()->setVelocity({0, 0, 0});
        ballLog->lines.clear();
        loadNow("Gated");
        seconds(0.5);
        EXPECT_NEAR(ball->transform().position().y, 3.0f, 0.05f);  // on the crate
        EXPECT_EQ(ballLog->lines, (Lines{"enter:gate", "hit:crate"}));
        loadNow("Empty");
        // The exit owed by the leaving trigger is told; only the floor and the ball are left in Bullet.
        EXPECT_EQ(ballLog->lines, (Lines{"enter:gate", "hit:crate", "exit:gate"}));
        EXPECT_EQ(PhysicsWorld::get().bullet().getNumCollisionObjects(), 2);
        seconds(0.5);
        EXPECT_LT(ball->transform().position().y, 2.0f);  // falling towards the floor
    }
}

}  // namespace
}  // namespace br
