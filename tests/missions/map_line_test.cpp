// The route line: it follows a moving goal frame by frame over the navigation mesh, goes round what is
// in the way and is gone while no way leads to the goal.
#include "missions/map_line.h"

#include <gtest/gtest.h>

#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/render/line_renderer.h"
#include "support/world.h"

namespace br {
namespace {

class RouteLine : public test::World {
  protected:
    RouteLine() {
        block("Ground", {0.0f, -0.5f, 0.0f}, {120.0f, 1.0f, 120.0f});
        block("Wall", {0.0f, 1.5f, 0.0f}, {30.0f, 3.0f, 2.0f});
        // A tower 10 m high: its top is ground that nothing drives up to.
        block("Tower", {40.0f, 5.0f, 40.0f}, {12.0f, 10.0f, 12.0f});
        GameObject::create("NavMesh")->addComponent<NavMeshSurface>();
        GameObject* truck = GameObject::create("Truck");
        truck->transform().setPosition({0.0f, 1.0f, -20.0f});
        line = truck->addComponent<LineRenderer>();
        route = truck->addComponent<MapLine>();
        goal = GameObject::create("Goal");
        goal->transform().setPosition({0.0f, 0.0f, 20.0f});
    }
    static void block(const char* name, glm::vec3 at, glm::vec3 size) {
        GameObject* g = GameObject::create(name);
        g->transform().setPosition(at);
        g->addComponent<BoxCollider>()->setSize(size);
    }
    glm::vec3 lastPoint() const { return line->getPosition(line->positionCount() - 1); }

    LineRenderer* line;
    MapLine* route;
    GameObject* goal;
};

TEST_F(RouteLine, FollowsAMovingGoalAndIsGoneWhileNoWayLeadsThere) {
    frames(2);
    EXPECT_EQ(MapLine::instance(), route);
    EXPECT_EQ(line->positionCount(), 0) << "no goal, no line";

    route->target = goal;
    frames(1);
    ASSERT_GE(line->positionCount(), 3) << "the line goes round the wall";
    EXPECT_NEAR(line->getPosition(0).z, -20.0f, 0.5f);
    EXPECT_NEAR(lastPoint().z, 20.0f, 0.5f);
    ASSERT_EQ(line->positionCount(), static_cast<int>(route->path().corners.size()));
    for (int i = 0; i < line->positionCount(); ++i)
        EXPECT_EQ(line->getPosition(i),
                  route->path().corners[static_cast<size_t>(i)] + glm::vec3(0, route->lift, 0));

    // Frame by frame the end follows the goal.
    for (int step = 1; step <= 3; ++step) {
        goal->transform().setPosition({6.0f * static_cast<float>(step), 0.0f, 20.0f});
        frames(1);
        ASSERT_GE(line->positionCount(), 2);
        EXPECT_NEAR(lastPoint().x, 6.0f * static_cast<float>(step), 0.5f) << "step " << step;
    }

    // Onto the tower: no way, no line; back down: the line is back.
    goal->transform().setPosition({40.0f, 10.0f, 40.0f});
    frames(1);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_NE(route->path().status, NavPathStatus::Complete);
    goal->transform().setPosition({20.0f, 0.0f, 30.0f});
    frames(1);
    EXPECT_GE(line->positionCount(), 2);

    // The goal taken away, or destroyed: the line goes.
    route->target = Handle<GameObject>();
    frames(1);
    EXPECT_EQ(line->positionCount(), 0);
    route->target = goal;
    frames(1);
    EXPECT_GE(line->positionCount(), 2);
    destroy(goal);
    frames(2);
    EXPECT_EQ(line->positionCount(), 0);
}

}  // namespace
}  // namespace br
