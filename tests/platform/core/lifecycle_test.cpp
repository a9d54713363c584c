// Lifecycle order of components, checked by a recording component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/world.h"

namespace br {
namespace {

// Checks when component hooks run and in what order, by having recording components append
// "id:hook" strings to one shared journal and comparing the list exactly. The fixture points the
// global at its own vector for the length of a test, so a component can write there without
// knowing the fixture. A typical test builds objects, steps frames so that pending starts and
// destroys happen, clears the journal, then acts and compares. A hook that fires twice, too early
// or out of turn therefore fails the comparison.
std::vector<std::string>* g_journal = nullptr;

class Recorder : public Component {
  public:
    explicit Recorder(std::string id) : id_(std::move(id)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        // Logs the first update alone, so the expected list is the same whether a test runs one
        // frame or several.
        if (!updated_) note("update");
        updated_ = true;
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

  private:
    void note(const char* hook) {
        if (g_journal) g_journal->push_back(id_ + ":" + hook);
    }
    std::string id_;
    bool updated_ = false;
};

class Lifecycle : public test::World {
  protected:
    Lifecycle() { g_journal = &journal; }
    // Runs before the journal and the World base are destroyed, so a hook that fires during their
    // teardown finds null and writes nothing instead of pushing into a dead vector.
    ~Lifecycle() override { g_journal = nullptr; }
    std::vector<std::string> journal;
};

TEST_F(Lifecycle, SceneLoadAwakensAndEnablesEveryObjectBeforeAnyStarts) {
    addScene("A", [](Scene&) {
        auto* a = GameObject::create("a");
        a->addComponent<Recorder>("a");
        auto* b = GameObject::create("b", a);
        b->addComponent<Recorder>("b");
        auto* off = GameObject::create("off");
        off->addComponent<Recorder>("off");
        // The recorder was added while this object was still active, yet the first journal has no
        // entry for it: during a load, awake waits until the scene function has returned, and by
        // then the object is inactive.
        off->setActive(false);
    });
    loadNow("A");
    // Awake and enable come as a pair for each object, parent before child, and no start is mixed
    // in.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));
    journal.clear();
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "b:start", "a:update", "b:update"}));

    journal.clear();
    find("off")->setActive(true);
    // Outside a load the two hooks run inside setActive itself; start still waits for the next
    // frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"off:awake", "off:enable"}));
    journal.clear();
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"off:start", "off:update"}));
}

TEST_F(Lifecycle, EnableAndDisableFireOnEveryTransitionIncludingParents) {
    auto* parent = GameObject::create("parent");
    auto* child = GameObject::create("child", parent);
    auto* rec = child->addComponent<Recorder>("c");
    frames(1);
    journal.clear();

    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child keeps its own flag while the parent hides it, which is why reactivating the parent
    // alone brings it back.
    EXPECT_TRUE(child->activeSelf());
    child->setActive(false);  // no transition: already inactive in the hierarchy
    child->setActive(true);
    parent->setActive(true);
    // This logs the second disable. The repeated call and the child's deactivation add nothing,
    // because the recorder is already off.
    rec->setEnabled(false);
    rec->setEnabled(false);
    child->setActive(false);
    rec->setEnabled(true);  // object inactive: no enable yet
    // Component, object and parent are now all on again, which gives the fourth and last entry.
    child->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:disable", "c:enable", "c:disable", "c:enable"}));
}

// Moves its own object to the root when it is disabled, so the parent's list shifts under the walk.
class LeavesOnDisable : public Component {
  public:
    void onDisable() override { gameObject()->setParent(nullptr); }
};

TEST_F(Lifecycle, AChildLeavingDuringDeactivationDoesNotHideItsSiblingFromTheWalk) {
    auto* parent = GameObject::create("parent");
    // Created before the sibling so that its departure moves the sibling from index 1 to 0, where
    // a walk that simply counts upwards would step over it.
    GameObject::create("leaver", parent)->addComponent<LeavesOnDisable>();
    auto* sibling = GameObject::create("sibling", parent);
    auto* rec = sibling->addComponent<Recorder>("s");
    frames(1);
    journal.clear();

    parent->setActive(false);
    EXPECT_FALSE(sibling->activeInHierarchy());
    EXPECT_FALSE(rec->isActiveAndEnabled());
    EXPECT_EQ(journal, (std::vector<std::string>{"s:disable"}));
}

TEST_F(Lifecycle, AChildLeavingDuringDestructionDoesNotHideItsSiblingFromTheWalk) {
    auto* parent = GameObject::create("parent");
    GameObject::create("leaver", parent)->addComponent<LeavesOnDisable>();
    GameObject::create("sibling", parent)->addComponent<Recorder>("s");
    frames(1);
    journal.clear();

    // The leaver's onDisable now changes the child list while the parent is being torn down, at
    // the end of the frame rather than inside this call.
    destroy(parent);
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"s:disable", "s:destroy"}));
}

TEST_F(Lifecycle, ObjectCreatedInactiveIsAwakenedOnlyWhenFirstActivated) {
    auto* g = GameObject::create("g");
    // Deactivated before the component is added, so that adding it cannot awaken it.
    g->setActive(false);
    g->addComponent<Recorder>("g");
    frames(3);
    EXPECT_TRUE(journal.empty());
    g->setActive(true);
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"g:awake", "g:enable", "g:start", "g:update"}));
}

TEST_F(Lifecycle, DisabledComponentIsAwakenedButNotStartedUntilEnabled) {
    auto* g = GameObject::create("g");
    // Keeps awake from running until the component has been switched off.
    g->setActive(false);
    auto* r = g->addComponent<Recorder>("g");
    r->setEnabled(false);
    g->setActive(true);
    frames(2);
    // Awake depends on the object being active; enable and start also need the component's own
    // flag.
    EXPECT_EQ(journal, (std::vector<std::string>{"g:awake"}));
    r->setEnabled(true);
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"g:awake", "g:enable", "g:start", "g:update"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndEmptiesHandles) {
    auto* g = GameObject::create("doomed");
    g->setTag("Player1");
    auto* child = GameObject::create("kid", g);
    auto* rec = child->addComponent<Recorder>("kid");
    // One handle to the destroyed object and one to a component on its child, to show that both
    // empty when the whole subtree goes.
    Handle<GameObject> hg(g);
    Handle<Recorder> hr(rec);
    frames(1);
    journal.clear();

    destroy(g);
    EXPECT_TRUE(hg);  // still there until the end of the frame
    EXPECT_EQ(GameObject::find("doomed"), g);
    frames(1);
    EXPECT_FALSE(hg);
    EXPECT_FALSE(hr);
    EXPECT_EQ(hr.get(), nullptr);
    EXPECT_EQ(GameObject::find("doomed"), nullptr);
    EXPECT_EQ(GameObject::findWithTag("Player1"), nullptr);
    EXPECT_EQ(findAnyByName("kid"), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"kid:disable", "kid:destroy"}));
}

TEST_F(Lifecycle, AnObjectDestroyedInAwakeDuringALoadNeverStarts) {
    struct SelfDestruct : Component {
        // Added before the recorder, so the destroy is already requested when the recorder's turn
        // comes. As it is deferred, the recorder still gets awake and enable, then the matching
        // disable and destroy, but no start.
        void awake() override { destroy(gameObject()); }
    };
    addScene("A", [](Scene&) {
        auto* g = GameObject::create("shortLived");
        g->addComponent<SelfDestruct>();
        g->addComponent<Recorder>("s");
    });
    loadNow("A");
    frames(1);
    EXPECT_EQ(findAnyByName("shortLived"), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"s:awake", "s:enable", "s:disable", "s:destroy"}));
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    auto* g = GameObject::create("g");
    auto* rec = g->addComponent<Recorder>("r");
    Handle<Recorder> h(rec);
    destroy(rec);
    frames(1);
    EXPECT_FALSE(h);
    EXPECT_NE(findAnyByName("g"), nullptr);
    EXPECT_EQ(g->getComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyRunsOnGameTime) {
    auto* g = GameObject::create("g");
    Handle<GameObject> h(g);
    destroy(g, 1.0f);
    // With game time stopped, 120 frames bring the delayed destroy no nearer.
    Time::setTimeScale(0.0f);
    frames(120);
    EXPECT_TRUE(h);
    Time::setTimeScale(1.0f);
    // The one-second delay must run out between the 59th and 61st frame at normal speed, which
    // leaves room for rounding in the summed frame times.
    frames(59);
    EXPECT_TRUE(h);
    frames(2);
    EXPECT_FALSE(h);
}

TEST_F(Lifecycle, StaleHandleDoesNotReachAnObjectInAReusedSlot) {
    auto* a = GameObject::create("a");
    // Kept for comparing addresses only; the object behind it is gone by then.
    const void* memoryOfA = a;
    Handle<GameObject> ha(a);
    destroy(a);
    frames(1);
    auto* b = GameObject::create("b");  // likely takes a's slot
    EXPECT_FALSE(ha);
    EXPECT_TRUE(Handle<GameObject>(b));
    // Objects come from pools: b lies where a did, and the handle still cannot reach it.
    if (pool::enabled()) {
        // Asked just when pooling is on, since a plain heap may return any address. With equal
        // addresses, the stale handle must tell the objects apart by more than the pointer.
        EXPECT_EQ(static_cast<const void*>(b), memoryOfA);
    }
}

TEST_F(Lifecycle, FindSkipsInactiveObjectsButFindAnyDoesNot) {
    auto* root = GameObject::create("root");
    auto* panel = GameObject::create("Panel", root);
    GameObject::create("Label", panel);
    // The label's own flag stays on; it is hidden through its parent, and find must respect that
    // for names and paths alike.
    panel->setActive(false);
    EXPECT_EQ(GameObject::find("Label"), nullptr);
    EXPECT_EQ(GameObject::find("root/Panel/Label"), nullptr);
    EXPECT_NE(findAnyByName("Label"), nullptr);
    EXPECT_EQ(findAnyByPath("root/Panel/Label"), findAnyByName("Label"));
    panel->setActive(true);
    EXPECT_EQ(GameObject::find("root/Panel/Label"), findAnyByName("Label"));
}

}  // namespace
}  // namespace br
