// Starting the game as every front end does, and the headless frame loop's stop conditions.
#include "app/headless_runner.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/game_setup.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/services/application.h"
#include "platform/store/memory_pref_store.h"

namespace br {
namespace {

RuntimeOptions inMemory() {
    RuntimeOptions o;
    o.store = std::make_unique<MemoryPrefStore>();
    return o;
}

TEST(Headless, GameStartsOnTheSplashAndReachesTheMainMenuInElevenSeconds) {
    LogCapture log;
    auto rt = startGame(inMemory());
    EXPECT_EQ(rt->scenes().activeScene().name(), "Splash");
    EXPECT_EQ(rt->scenes().sceneCountInBuild(), 7);

    HeadlessOptions o;
    o.seconds = 11.0;
    EXPECT_EQ(runHeadless(*rt, o), 660u);
    EXPECT_EQ(rt->scenes().activeScene().name(), "MainMenu");
    EXPECT_NEAR(Time::time(), 11.0, 1e-6);
    auto lines = log.lines();
    size_t splash = lines.size(), menu = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text == "scene loaded: Splash (0)") splash = i;
        if (lines[i].text == "scene loaded: MainMenu (1)") menu = i;
    }
    EXPECT_LT(splash, menu);
    EXPECT_LT(menu, lines.size());
}

// Without an end (no --seconds) a headless run would spin a core for nothing: it keeps to the wall clock.
TEST(Headless, ARealTimeRunKeepsToTheWallClock) {
    struct Case {
        int fps;
        double tickCost;  // seconds of wall clock each frame takes to compute
    };
    for (Case c : {Case{60, 0.0}, Case{30, 0.01}, Case{60, 0.5}}) {
        auto rt = startGame(inMemory());
        double now = 100.0;
        double slept = 0.0;
        int sleeps = 0, reads = 0;
        std::atomic<bool> stop{false};
        HeadlessOptions o;
        o.fps = c.fps;
        o.realTime = true;
        o.interrupted = &stop;
        o.clock = [&] {
            if (++reads == 100) stop = true;  // ends a run that never sleeps
            return now += c.tickCost;
        };
        o.sleep = [&](double s) {
            EXPECT_GT(s, 0.0);
            now += s;
            slept += s;
            if (++sleeps == 30) stop = true;
        };
        const uint64_t frames = runHeadless(*rt, o);
        const double frameTime = 1.0 / c.fps;
        if (c.tickCost < frameTime) {
            EXPECT_EQ(frames, 30u) << c.fps;
            // Every frame takes exactly its frame time of wall clock, computing included.
            EXPECT_NEAR(slept, 30 * (frameTime - c.tickCost), 1e-6) << c.fps;
        } else {
            // Frames slower than real time never sleep and never race to catch up.
            EXPECT_EQ(sleeps, 0);
            EXPECT_GE(frames, 40u);
        }
    }
}

TEST(Headless, FrameTimeIsOneOverFpsAndAPausedGameStillStops) {
    struct Case {
        int fps;
        double seconds;
        uint64_t frames;
    };
    for (Case c : {Case{30, 2.0, 60}, Case{60, 0.0, 0}, Case{60, 0.01, 1}, Case{7, 1.0, 7}}) {
        auto rt = startGame(inMemory());
        Time::setTimeScale(0.0f);  // a pause panel stops game time, not the run
        HeadlessOptions o;
        o.fps = c.fps;
        o.seconds = c.seconds;
        EXPECT_EQ(runHeadless(*rt, o), c.frames) << c.fps << " fps, " << c.seconds << " s";
        EXPECT_EQ(Time::frameCount(), c.frames);
        EXPECT_NEAR(Time::unscaledTime(), static_cast<double>(c.frames) / c.fps, 1e-9);
    }
}

struct QuitOnThirdFrame : Component {
    int frames = 0;
    void update() override {
        if (++frames == 3) Application::quit();
    }
};

TEST(Headless, StopsWhenTheGameQuitsOrIsInterrupted) {
    auto rt = std::make_unique<Runtime>(inMemory());
    rt->scenes().addToBuild("Quits",
                            [](Scene&) { GameObject::create("quitter")->addComponent<QuitOnThirdFrame>(); });
    ASSERT_TRUE(rt->scenes().loadScene("Quits"));
    rt->finishPendingLoad();
    EXPECT_EQ(runHeadless(*rt, {}), 3u);
    rt.reset();

    std::atomic<bool> interrupted{true};
    HeadlessOptions o;
    o.interrupted = &interrupted;
    auto again = startGame(inMemory());
    EXPECT_EQ(runHeadless(*again, o), 0u);
}

}  // namespace
}  // namespace br
