// Scene loads, persistent objects, events and the main-thread dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/event.h"
#include "support/world.h"

namespace br {
namespace {

struct Counter : Component {
    int value = 0;
};

class Scenes : public test::World {
  protected:
    // The order of registration gives the index: "First" is 0 and "Second" is 1.
    Scenes() {
        addScene("First", [](Scene&) { GameObject::create("fromFirst"); });
        addScene("Second", [](Scene&) { GameObject::create("fromSecond"); });
    }
};

TEST_F(Scenes, LoadReplacesSceneObjectsAndKeepsPersistentOnes) {
    loadNow("First");
    auto* keeper = GameObject::create("keeper");
    // A value other than the default shows that this very component came through the load, not a
    // fresh one.
    keeper->addComponent<Counter>()->value = 7;
    keeper->dontDestroyOnLoad();
    // The handle turns false once its object is destroyed, so it can still be asked after the
    // load, when a raw pointer would dangle.
    Handle<GameObject> fromFirst(findAnyByName("fromFirst"));
    ASSERT_TRUE(fromFirst);

    EXPECT_TRUE(rt().scenes().loadScene(1));
    EXPECT_EQ(activeScene(), "First");  // carried out at the end of the frame
    frames(1);
    EXPECT_EQ(activeScene(), "Second");
    EXPECT_FALSE(fromFirst);
    ASSERT_NE(findAnyByName("keeper"), nullptr);
    EXPECT_EQ(findAnyByName("keeper")->getComponent<Counter>()->value, 7);
    EXPECT_NE(findAnyByName("fromSecond"), nullptr);
    EXPECT_NE(findObjectOfType<Counter>(), nullptr);
    EXPECT_TRUE(log.contains("scene loaded: Second (1)"));
}

TEST_F(Scenes, UnknownNameOrIndexLogsAnErrorAndLoadsNothing) {
    loadNow("First");
    struct Case {
        bool byName;
        int index;
        const char* name;
    };
    // With two scenes registered, 2 is one past the last index and -1 lies before the first.
    for (Case c : {Case{true, 0, "Nowhere"}, Case{false, 2, ""}, Case{false, -1, ""}}) {
        // Each case has to log its own error; an old one left in the log would satisfy the check
        // for all.
        log.clear();
        bool ok = c.byName ? rt().scenes().loadScene(c.name) : rt().scenes().loadScene(c.index);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(log.contains(LogLevel::Error, "couldn't be loaded"));
        frames(1);
        EXPECT_EQ(activeScene(), "First");
        EXPECT_NE(findAnyByName("fromFirst"), nullptr);
    }
}

TEST_F(Scenes, AnObjectMadePersistentByTheBuilderIsAwakenedAndStarted) {
    struct Starts : Component {
        bool awakened = false, started = false;
        void awake() override { awakened = true; }
        void start() override { started = true; }
    };
    addScene("WithKeeper", [](Scene&) {
        auto* keeper = GameObject::create("keeper");
        keeper->addComponent<Starts>();
        // Made persistent while the scene is still being built, so leaving the scene's own objects
        // must not cost it awake() and start().
        keeper->dontDestroyOnLoad();
    });
    loadNow("WithKeeper");
    frames(1);
    GameObject* keeper = findAnyByName("keeper");
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->activeInHierarchy());
    EXPECT_TRUE(keeper->getComponent<Starts>()->awakened);
    EXPECT_TRUE(keeper->getComponent<Starts>()->started);
}

// A plain struct rather than a Component. Both listeners write to one list, which shows the order
// of calls across targets.
struct Listener {
    std::vector<std::string>* out;
    void a() { out->push_back("a"); }
    void b() { out->push_back("b"); }
};

TEST(EventTest, EntriesHaveTargetAndOperationIdentity) {
    std::vector<std::string> calls;
    Listener x{&calls}, y{&calls};
    Event<> ev;
    ev.add(&x, &Listener::a);
    ev.add(&x, &Listener::b);
    ev.add(&x, &Listener::a);  // twice: called twice
    ev.add(&y, &Listener::a);
    ev.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "a"}));

    ev.remove(&x, &Listener::a);  // the last equal entry goes
    ev.remove(&y, &Listener::b);  // absent: nothing happens
    calls.clear();
    ev.raise();
    // Of a, b, a, a the third entry went. Taking the first equal one instead would have left b, a,
    // a.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
    ev.remove(&y, &Listener::a);
    // One call removes one entry, so the a of x, added twice, needs this second removal.
    ev.remove(&x, &Listener::a);
    calls.clear();
    ev.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

struct Label : Component {
    int calls = 0;
    void refresh() { ++calls; }
};

TEST_F(Scenes, EventSkipsADestroyedComponentTarget) {
    Event<> ev;
    auto* label = GameObject::create("l")->addComponent<Label>();
    ev.add(label, &Label::refresh);
    ev.raise();
    EXPECT_EQ(label->calls, 1);
    destroy(label->gameObject());
    frames(1);
    ev.raise();  // would touch freed memory if not skipped (ASan checks)
    // The entry of the dead target stays in the list; raise() passes over it without removing it.
    EXPECT_EQ(ev.size(), 1u);
}

TEST(DispatcherThreads, PostsFromManyThreadsRunOnDrainInOrderPerThread) {
    MainThreadDispatcher d;
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    // Holds the threads back until all four have been created, so that their posts overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            // t and i are copied because the closure runs later, after this loop has moved on.
            for (int i = 0; i < kEach; ++i) d.post([&seen, t, i] { seen[t].push_back(i); });
        });
    go = true;
    // drain() runs the posts on this thread, so seen needs no lock. It returns how many it ran,
    // and the loop goes on until all 4 * 500 = 2000 are done.
    size_t ran = 0;
    while (ran < kThreads * kEach) ran += d.drain();
    for (auto& th : threads) th.join();
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kEach));
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    }
}

TEST(TransformTest, WorldPoseFollowsParentsAndEulerRoundTrips) {
    // There is no World fixture behind this test, so it brings its own Runtime, created before any
    // object.
    Runtime rt;
    auto* parent = GameObject::create("p");
    auto* child = GameObject::create("c", parent);
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    child->transform().setLocalPosition({0, 0, 1});
    glm::vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11.0f, 1e-4f);  // forward of a parent turned 90 degrees about Y is +X
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);

    // A world position has to be solved back through the parent: (0, 5, 0) less (10, 0, 0), turned
    // back by 90 degrees, is the local (0, 5, -10).
    child->transform().setPosition({0, 5, 0});
    EXPECT_NEAR(child->transform().position().y, 5.0f, 1e-4f);
    child->setParent(nullptr);  // world pose stays
    EXPECT_NEAR(child->transform().position().y, 5.0f, 1e-4f);

    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(80, 350, 5), glm::vec3(0, 180, 0)}) {
        child->transform().setEulerAngles(e);
        glm::quat back = Transform::quatFromEuler(child->transform().eulerAngles());
        // q and -q are the same rotation, so only the size of the dot product counts; 1 means
        // equal.
        EXPECT_NEAR(std::abs(glm::dot(back, child->transform().rotation())), 1.0f, 1e-4f);
    }
    // Pitched straight up or down the yaw reads back as set, with no roll.
    for (glm::vec3 e : {glm::vec3(90, 30, 0), glm::vec3(270, 200, 0)}) {
        // At these pitches yaw and roll turn about the same axis, so many pairs give one rotation;
        // the reading must put all of it into yaw.
        glm::vec3 back = Transform::eulerFromQuat(Transform::quatFromEuler(e));
        EXPECT_NEAR(back.x, e.x, 1e-2f);
        EXPECT_NEAR(back.y, e.y, 1e-2f);
        // Brings a roll just below 360 next to 0: 359.999 + 180 is 179.999 modulo 360, and less
        // 180 gives -0.001.
        EXPECT_NEAR(std::fmod(back.z + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-2f);
    }
    child->transform().setPosition({0, 0, 0});
    child->transform().lookAt({0, 0, -5});
    // From the origin the direction to the target is (0, 0, -1), whatever rotation the loops above
    // left behind.
    EXPECT_NEAR(child->transform().forward().z, -1.0f, 1e-4f);
}

}  // namespace
}  // namespace br
