// The navigation mesh of a scene: built from a world's terrain and water and from static colliders,
// leaving out bodies and triggers; a scene without one gives no path.
#include "platform/nav/nav_mesh_surface.h"

#include <gtest/gtest.h>

#include "../world/world_fixture.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace br {
namespace {

class SceneNav : public test::World {};

GameObject* box(const char* name, glm::vec3 at, glm::vec3 size) {
    GameObject* g = GameObject::create(name);
    g->transform().setPosition(at);
    g->addComponent<BoxCollider>()->setSize(size);
    return g;
}

// Shortest distance from (x, z) to the legs of a path on the ground plane.
float nearestTo(const NavMeshPath& path, glm::vec2 p) {
    float best = 1e9f;
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (int k = 0; k <= 40; ++k) {
            const glm::vec3 q = glm::mix(path.corners[i - 1], path.corners[i], static_cast<float>(k) / 40.0f);
            best = std::min(best, glm::distance(glm::vec2(q.x, q.z), p));
        }
    return best;
}

TEST_F(SceneNav, StaticCollidersBlockTheWayButBodiesAndTriggersDoNot) {
    box("Ground", {0.0f, -0.5f, 0.0f}, {2000.0f, 1.0f, 2000.0f});
    GameObject* wall = box("Wall", {0.0f, 1.5f, 0.0f}, {30.0f, 3.0f, 2.0f});
    // On the straight way further on: a parked body and a trigger volume, neither of which is ground.
    GameObject* parked = box("Parked", {0.0f, 1.0f, 25.0f}, {6.0f, 2.0f, 6.0f});
    parked->addComponent<Rigidbody>();
    box("Volume", {0.0f, 1.0f, 40.0f}, {10.0f, 2.0f, 6.0f})->getComponent<BoxCollider>()->setTrigger(true);
    auto* nav = GameObject::create("NavMesh")->addComponent<NavMeshSurface>();
    // Only the level's part of the plain.
    nav->settings.areaMin = {-60.0f, -60.0f};
    nav->settings.areaMax = {60.0f, 60.0f};
    frames(1);
    ASSERT_NE(nav->mesh(), nullptr);
    EXPECT_LE(nav->mesh()->tileCount(), 9) << "the whole plain was built";

    NavMeshPath path;
    ASSERT_TRUE(NavMeshSurface::calculatePath({0, 0, -10}, {0, 0, 10}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_GE(path.corners.size(), 3u) << "went through the wall";
    ASSERT_TRUE(NavMeshSurface::calculatePath({0, 0, 15}, {0, 0, 50}, path));
    EXPECT_EQ(path.corners.size(), 2u) << "the body or the trigger was taken for an obstacle";

    // A rebuild after the wall is gone finds the straight way.
    destroy(wall);
    frames(1);
    ASSERT_TRUE(nav->bake());
    ASSERT_TRUE(NavMeshSurface::calculatePath({0, 0, -10}, {0, 0, 10}, path));
    EXPECT_EQ(path.corners.size(), 2u);
}

TEST_F(SceneNav, AWorldsWaterIsGoneRoundAndItsMiddleIsNoGoal) {
    const WorldDesc desc = test::smallWorldDesc();
    buildWorld(std::make_shared<const WorldDesc>(desc));
    auto* nav = GameObject::create("NavMesh")->addComponent<NavMeshSurface>();
    nav->settings.cellSize = 1.0f;
    frames(1);
    ASSERT_NE(nav->mesh(), nullptr);
    const br::World* world = br::World::current();
    ASSERT_NE(world, nullptr);
    // Across the lake (centre (45, 30), radius 14) from its west shore to its east shore.
    const glm::vec2 lake = desc.water[0].center;
    const float r = desc.water[0].radius;
    auto onGround = [&](glm::vec2 p) { return glm::vec3(p.x, world->heightAt(p.x, p.y), p.y); };
    NavMeshPath path;
    ASSERT_TRUE(NavMeshSurface::calculatePath(onGround(lake - glm::vec2(r + 8.0f, 0.0f)),
                                              onGround(lake + glm::vec2(r + 8.0f, 0.0f)), path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_GT(nearestTo(path, lake), r) << "the way crosses the lake";
    ASSERT_FALSE(path.corners.empty());
    EXPECT_NEAR(path.corners.back().y, world->heightAt(path.corners.back().x, path.corners.back().z), 1.0f);

    NavMeshSurface::calculatePath(onGround(lake - glm::vec2(r + 8.0f, 0.0f)), onGround(lake), path);
    EXPECT_NE(path.status, NavPathStatus::Complete) << "the middle of the lake was reached";
}

TEST_F(SceneNav, WithoutASurfaceOrGroundThereIsNoPath) {
    NavMeshPath path;
    path.corners = {glm::vec3(1.0f), glm::vec3(2.0f)};
    EXPECT_FALSE(NavMeshSurface::calculatePath({0, 0, 0}, {0, 0, 10}, path));
    EXPECT_TRUE(path.corners.empty());
    // A surface in a scene with nothing to stand on says so once and gives no path.
    auto* nav = GameObject::create("NavMesh")->addComponent<NavMeshSurface>();
    frames(2);
    EXPECT_EQ(nav->mesh(), nullptr);
    EXPECT_EQ(log.count("no ground"), 1);
    EXPECT_FALSE(NavMeshSurface::calculatePath({0, 0, 0}, {0, 0, 10}, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
}

}  // namespace
}  // namespace br
