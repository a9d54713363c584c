// The game's build list and the splash scene that starts every run.
#include "scenes/build_list.h"

#include <gtest/gtest.h>

#include "frontend/scenes.h"
#include "platform/core/time.h"
#include "support/world.h"

namespace br {
namespace {

class BuildList : public test::World {
  protected:
    // Runs before each test body, so that loadNow can find the scenes by name.
    BuildList() { registerScenes(rt().scenes()); }
};

TEST_F(BuildList, EverySceneSitsAtItsIndexUnderItsName) {
    struct Case {
        const char* name;
        int index;
    };
    // The first five indices come from the Scenes enum and the last two are written out. Comparing
    // each with its place in the table catches an enum that drifts from the registered order.
    const Case cases[] = {{"Splash", buildIndex(Scenes::Splash)},
                          {"MainMenu", buildIndex(Scenes::MainMenu)},
                          {"PlayerSelection", buildIndex(Scenes::PlayerSelection)},
                          {"LevelSelection", buildIndex(Scenes::LevelSelection)},
                          {"Gameplay", buildIndex(Scenes::Gameplay)},
                          {"Racing", 5},
                          {"FreeDrive", 6}};
    // Checked first, since the loop below relies on there being exactly seven scenes.
    ASSERT_EQ(rt().scenes().sceneCountInBuild(), 7);
    for (int i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(c.index, i) << c.name;
        EXPECT_EQ(rt().scenes().nameOf(i), c.name);
        loadNow(c.name);
        EXPECT_EQ(activeScene(), c.name);
        EXPECT_EQ(rt().scenes().activeScene().buildIndex(), i);
    }
    EXPECT_EQ(kRacingScene, "Racing");
}

TEST_F(BuildList, SplashShowsTitleAndLoadingTextLaidOutOnScreen) {
    loadNow("Splash");
    for (const char* name : {"SplashPanel", "Title", "LoadingText"}) {
        GameObject* g = find(name);
        ASSERT_NE(g, nullptr) << name;
        auto* layout = g->getComponent<RectLayout>();
        ASSERT_NE(layout, nullptr) << name;
        // The rect is in reference pixels, so it is compared with kReference and the result does
        // not depend on a window size.
        RectLayout::Rect r = layout->referenceRect();
        EXPECT_GE(r.min.x, 0.0f) << name;
        EXPECT_GE(r.min.y, 0.0f) << name;
        EXPECT_LE(r.max.x, RectLayout::kReference.x) << name;
        EXPECT_LE(r.max.y, RectLayout::kReference.y) << name;
    }
    EXPECT_FALSE(textOf("Title").empty());
    EXPECT_FALSE(textOf("LoadingText").empty());
}

TEST_F(BuildList, SplashMovesToTheMainMenuAfterTenSecondsOfGameTime) {
    loadNow("Splash");
    // With game time stopped, even twice the splash's wait must not move it on.
    Time::setTimeScale(0.0f);
    seconds(20);  // waits run on game time
    EXPECT_EQ(activeScene(), "Splash");
    // The wait starts counting only now; 9.9 s and then 10.1 s in total bracket the ten seconds.
    Time::setTimeScale(1.0f);
    seconds(9.9);
    EXPECT_EQ(activeScene(), "Splash");
    seconds(0.2);
    EXPECT_EQ(activeScene(), "MainMenu");
    EXPECT_TRUE(log.contains("scene loaded: MainMenu (1)"));
    // Exactly one entry, so the splash did not load the menu repeatedly.
    EXPECT_EQ(log.count("scene loaded: MainMenu"), 1);
}

}  // namespace
}  // namespace br
