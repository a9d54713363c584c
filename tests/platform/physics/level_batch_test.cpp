// A level's worth of static colliders goes into the physics world, and out of it, as a batch: every
// collider is found where it is, bodies land on them and pass through their triggers, one moved later is
// found where it went, and what stays when the level goes (a persistent set, loaded before) is whole.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

#include "physics_helpers.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

using Lines = std::vector<std::string>;

// 1 m boxes on a grid 3 m apart, 40 to a row, from z = z0; the sixth of each set is a trigger.
struct Grid {
    std::string prefix;
    int count;
    float z0;
    glm::vec3 at(int i) const {
        return {3.0f * static_cast<float>(i % 40), 0.0f, z0 + 3.0f * static_cast<float>(i / 40)};
    }
    void build() const {
        for (int i = 0; i < count; ++i) test::staticBox(prefix + std::to_string(i), at(i), {1, 1, 1}, i == 5);
    }
};

struct Layout {
    const char* name;
    int persistent, level;
};

// Walks both of the broadphase's trees: every child names its parent and lies inside it, every leaf's
// proxy points back at it and is of the tree's kind, each tree counts what it holds, and the trees hold
// one leaf for each of Bullet's objects.
void expectSoundTrees() {
    btCollisionWorld& world = PhysicsWorld::get().bullet();
    auto* bp = static_cast<btDbvtBroadphase*>(world.getBroadphase());
    int leaves = 0;
    for (int s = 0; s < 2; ++s) {
        const btDbvt& tree = bp->m_sets[s];
        int found = 0, faults = 0;
        std::vector<const btDbvtNode*> todo;
        if (tree.m_root) {
            if (tree.m_root->parent) ++faults;
            todo.push_back(tree.m_root);
        }
        while (!todo.empty()) {
            const btDbvtNode* n = todo.back();
            todo.pop_back();
            if (n->isleaf()) {
                auto* proxy = static_cast<const btDbvtProxy*>(n->data);
                if (proxy->leaf != n || (proxy->stage == btDbvtBroadphase::STAGECOUNT) != (s == 1)) ++faults;
                ++found;
                continue;
            }
            for (const btDbvtNode* c : n->childs) {
                if (c->parent != n || !n->volume.Contain(c->volume)) ++faults;
                todo.push_back(c);
            }
        }
        EXPECT_EQ(faults, 0) << "tree " << s;
        EXPECT_EQ(found, tree.m_leaves) << "tree " << s;
        leaves += found;
    }
    EXPECT_EQ(leaves, world.getNumCollisionObjects());
}

class LevelBatch : public test::World, public ::testing::WithParamInterface<Layout> {
  protected:
    LevelBatch() : kept{"p", GetParam().persistent, 300.0f}, level{"s", GetParam().level, 0.0f} {
        addScene("Empty", nullptr);
        addScene("Level", [this](Scene&) { level.build(); });
        kept.build();
        for (int i = 0; i < kept.count; ++i) find(kept.prefix + std::to_string(i))->dontDestroyOnLoad();
        PhysicsWorld::get().flush();  // the persistent set goes in first, as a batch of its own
    }

    // What a ray straight down over each box of `grid` meets: the box (its top 4.5 m below) or nothing.
    void expectFound(const Grid& grid, bool there) {
        int wrong = 0;
        for (int i = 0; i < grid.count; ++i) {
            RaycastHit hit;
            const bool got = raycast(grid.at(i) + glm::vec3(0, 5, 0), {0, -1, 0}, 10, hit);
            const std::string name = grid.prefix + std::to_string(i);
            if (got != there || (got && (hit.collider->gameObject()->name() != name ||
                                         std::abs(hit.distance - 4.5f) > 1e-3f)))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << grid.prefix << (there ? " there" : " gone");
    }

    // A ball dropped from 2 m over box `i` of `grid`: the events it heard after a second, and its height.
    Lines drop(const Grid& grid, int i, float& height) {
        GameObject* ball = test::body("ball", grid.at(i) + glm::vec3(0, 2, 0), test::Shape::Sphere, true);
        auto* log = ball->addComponent<test::EventLog>();
        seconds(1.0);
        height = ball->transform().position().y;
        Lines lines = log->lines;
        destroy(ball);
        frames(1);
        return lines;
    }

    Grid kept, level;
};

TEST_P(LevelBatch, EveryColliderIsFoundAndTouchedAndWhatStaysIsWhole) {
    loadNow("Level");
    expectSoundTrees();
    expectFound(level, true);
    expectFound(kept, true);
    float y = 0;
    EXPECT_EQ(drop(level, 0, y), (Lines{"hit:s0"}));
    EXPECT_NEAR(y, 1.0f, 0.05f);  // resting on the box's top
    EXPECT_EQ(drop(level, 5, y), (Lines{"enter:s5", "exit:s5"}));
    EXPECT_LT(y, -2.0f);  // fell through the trigger
    if (kept.count > 0) {
        EXPECT_EQ(drop(kept, 0, y), (Lines{"hit:p0"}));
    }

    // One box of the level moved after the load is met where it went, and not where it was.
    find("s1")->transform().setPosition({-10, 0, 0});
    RaycastHit hit;
    EXPECT_FALSE(raycast(level.at(1) + glm::vec3(0, 5, 0), {0, -1, 0}, 10, hit));
    ASSERT_TRUE(raycast({-10, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "s1");
    frames(3);  // steps move it between Bullet's trees
    expectSoundTrees();

    // A persistent ball resting on a box of the level as the level goes: their pair goes with the box.
    GameObject* keeper = test::body("keeper", level.at(3) + glm::vec3(0, 1.1f, 0), test::Shape::Sphere, true);
    keeper->dontDestroyOnLoad();
    seconds(0.5);
    ASSERT_NEAR(keeper->transform().position().y, 1.0f, 0.05f);
    loadNow("Empty");
    expectSoundTrees();
    EXPECT_EQ(PhysicsWorld::get().bullet().getNumCollisionObjects(), kept.count + 1);
    seconds(0.5);
    EXPECT_LT(keeper->transform().position().y, 0.0f);  // nothing holds it up now
    destroy(keeper);
    frames(1);
    expectFound(level, false);
    expectFound(kept, true);
    if (kept.count > 0) {
        EXPECT_EQ(drop(kept, 1, y), (Lines{"hit:p1"}));
    }

    // And the level comes back whole.
    loadNow("Level");
    expectSoundTrees();
    expectFound(level, true);
    EXPECT_EQ(drop(level, 2, y), (Lines{"hit:s2"}));
}

// Alone; after a smaller persistent set (built again together, then from what stays); after a larger one
// (beside it, then leaving one by one).
INSTANTIATE_TEST_SUITE_P(Layouts, LevelBatch,
                         ::testing::Values(Layout{"Alone", 0, 1600}, Layout{"AfterFewer", 1200, 1600},
                                           Layout{"AfterMore", 2300, 1100}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace br
