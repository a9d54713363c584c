// Per-frame hooks are called only on components whose type overrides them: the mask each type gets, and
// components that reach an object without their type being known (copies) still getting every hook.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/instantiate.h"
#include "platform/physics/collider.h"
#include "support/world.h"

namespace br::test {
namespace {

struct Idle : Component {};
struct Ticks : Component {
    int updates = 0, lates = 0;
    void update() override { ++updates; }
    void lateUpdate() override { ++lates; }
};
struct TicksMore : Ticks {
    int fixed = 0;
    void fixedUpdate() override { ++fixed; }
};
struct Hears : Copyable<Hears> {
    void onTriggerExit(Collider&) override {}
};
// Copied without its type: clone() hands back a plain unique_ptr<Component>.
struct Counted : Component {
    int* count = nullptr;
    void update() override { ++*count; }
    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<Counted>();
        c->count = count;
        return c;
    }
};

static_assert(hookMaskOf<Idle>() == 0);
static_assert(hookMaskOf<Ticks>() == (kUpdateHook | kLateUpdateHook));
static_assert(hookMaskOf<TicksMore>() == (kFixedUpdateHook | kUpdateHook | kLateUpdateHook));
static_assert(hookMaskOf<Hears>() == kPhysicsEventHooks);
static_assert(hookMaskOf<BoxCollider>() == 0);

using HookMasks = World;

TEST_F(HookMasks, OnlyOverriddenHooksRunAndCopiesKeepRunning) {
    GameObject* g = GameObject::create("g");
    auto* idle = g->addComponent<Idle>();
    auto* more = g->addComponent<TicksMore>();
    int counted = 0;
    g->addComponent<Counted>()->count = &counted;
    g->addComponent<Hears>();
    EXPECT_EQ(idle->hookMask(), 0);
    EXPECT_TRUE(g->hearsPhysicsEvents());
    frames(3);
    EXPECT_EQ(more->updates, 3);
    EXPECT_EQ(more->lates, 3);
    EXPECT_GT(more->fixed, 0);
    EXPECT_EQ(counted, 3);

    GameObject* copy = instantiate(*g);
    frames(2);
    EXPECT_EQ(counted, 5 + 2);  // the original's two frames and the copy's two
    EXPECT_TRUE(copy->hearsPhysicsEvents());
    EXPECT_EQ(copy->getComponent<Idle>(), nullptr);  // Idle cannot be copied: the copy goes without it
    destroy(g->getComponent<Hears>());
    frames(1);
    EXPECT_FALSE(g->hearsPhysicsEvents());
}

}  // namespace
}  // namespace br::test
