// The loading bars: fill over 5 s of game time, the banner switch at 85 %, the load (or activation)
// when full, once, and what happens without an ad manager, at time scale 0 and with a bad scene name.
#include "frontend/fake_loading_scene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/fake_loading_screen.h"
#include "platform/core/time.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

// What a frame left behind, sampled at its end, before a requested load is carried out.
struct Sample {
    // Keeps this default when the bar no longer exists at sampling time.
    float fill = 0.0f;
    std::string text;
    bool medium = false;
    // True from the moment a load is requested until it is carried out, which makes the deciding
    // frame visible before the scene is replaced.
    bool loadRequested = false;
    size_t adCalls = 0;
};

class LoadingBar : public test::World {
  protected:
    LoadingBar() {
        // The builder reads target when the scene loads, so a test can change the scene name any
        // time before open().
        addScene("Menu", [this](Scene&) {
            GameObject* screen = GameObject::create("LoadingScreen");
            auto* bar = GameObject::create("filBar", screen)->addComponent<Image>();
            auto* text = GameObject::create("LoadingCountTEXT", screen)->addComponent<Text>();
            auto* loading = screen->addComponent<FakeLoadingScene>();
            loading->filBar = bar;
            loading->LoadingCountTEXT = text;
            loading->sceneName = target;
            // The screen is built switched off so that its references are in place before it is
            // enabled. Enabling is what resets the bar and makes the first ad calls.
            screen->setActive(false);
        });
        addScene("Next", [](Scene&) { GameObject::create("nextMarker"); });
    }

    /// Adds a recording ad manager that survives scene loads, as the real one does.
    test::RecordingAds* addAds() {
        GameObject* g = GameObject::create("AdsManager");
        g->dontDestroyOnLoad();
        return g->addComponent<test::RecordingAds>();
    }

    // Loads the menu, keeps handles to the bar and the component, switches the screen on and
    // starts sampling each frame's end. The returned pointer is good only while Menu is loaded;
    // after that the handles tell whether the objects still exist.
    FakeLoadingScene* open() {
        loadNow("Menu");
        GameObject* screen = find("LoadingScreen");
        auto* loading = screen->getComponent<FakeLoadingScene>();
        bar_ = loading->filBar;
        loading_ = loading;
        screen->setActive(true);
        rt().addHook(Phase::EndOfFrame, [this] {
            Sample s;
            // The handles are tested on each sample, because the hook keeps running after the load
            // has destroyed the screen.
            if (Image* b = bar_.get()) s.fill = b->fillAmount();
            if (FakeLoadingScene* l = loading_.get()) {
                s.medium = l->medium;
                if (Text* t = l->LoadingCountTEXT.get()) s.text = t->text();
            }
            s.loadRequested = rt().scenes().loadPending();
            // The manager is looked up afresh each time, and the count stays 0 in tests that have
            // none.
            if (auto* ads = findObjectOfType<test::RecordingAds>()) s.adCalls = ads->calls.size();
            samples.push_back(s);
        });
        return loading;
    }

    /// Index of the first sampled frame whose fill reached `mark`.
    std::optional<size_t> firstFrameAt(float mark) const {
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i].fill >= mark) return i;
        return std::nullopt;
    }

    std::string target = "Next";
    std::vector<Sample> samples;
    Handle<Image> bar_;
    Handle<FakeLoadingScene> loading_;
};

TEST_F(LoadingBar, SwitchesBannersAtTheFramePassing85AndLoadsOnTheFrameReaching1) {
    test::RecordingAds* ads = addAds();
    open();
    // Both calls come from switching the screen on, before any frame has run.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"ShowMediumBanner(4)", "Hide_SmallBanner1Event"}));
    EXPECT_FLOAT_EQ(bar_->fillAmount(), 0.0f);

    // Advances one frame at a time and stops as soon as the scene changes, so the last sample
    // belongs to the frame that requested the load. 400 frames are about 6.7 s and end the loop if
    // nothing ever loads.
    for (int i = 0; i < 400 && activeScene() == "Menu"; ++i) frames(1);
    ASSERT_EQ(activeScene(), "Next");

    auto atSwitch = firstFrameAt(0.85f);
    ASSERT_TRUE(atSwitch);
    const Sample& sw = samples[*atSwitch];
    EXPECT_TRUE(sw.medium);
    EXPECT_FALSE(samples[*atSwitch - 1].medium);
    // One frame adds 1/300, about 0.33 %, so the frame that passes the mark may show either number
    // depending on how the sum rounds.
    EXPECT_TRUE(sw.text == "85 %" || sw.text == "86 %") << sw.text;
    // The two calls from opening plus the two of the switch, all made by the end of the frame that
    // passes the mark and none of the second pair a frame earlier.
    EXPECT_EQ(sw.adCalls, 4u);
    EXPECT_EQ(samples[*atSwitch - 1].adCalls, 2u);
    // The index counts from 0, so one is added to get elapsed frames. 85 % of 5 s is 4.25 s, and
    // the margin of one and a half frames absorbs rounding in the accumulated fill.
    EXPECT_NEAR(static_cast<double>(*atSwitch + 1) / 60.0, 4.25, 1.5 / 60.0);

    auto atFull = firstFrameAt(1.0f);
    ASSERT_TRUE(atFull);
    EXPECT_EQ(*atFull, samples.size() - 1) << "the scene must load at the end of the frame the bar fills";
    EXPECT_TRUE(samples[*atFull].loadRequested);
    EXPECT_FALSE(samples[*atFull - 1].loadRequested);
    EXPECT_EQ(samples[*atFull].text, "100 %");
    EXPECT_NEAR(static_cast<double>(*atFull + 1) / 60.0, 5.0, 1.5 / 60.0);

    EXPECT_EQ(ads->calls, (std::vector<std::string>{"ShowMediumBanner(4)", "Hide_SmallBanner1Event",
                                                    "HideMediumBannerEvent", "Show_SmallBanner1"}));
    EXPECT_NE(find("nextMarker"), nullptr);
}

TEST_F(LoadingBar, StepPastOneIsHeldAtOneAndLoadsOnThatFrameWithoutAnAdManager) {
    open();
    frames(1);
    // The next step of 1/300 would take 0.999 to about 1.002. It also jumps from nearly empty to
    // full in one frame, so the switch at 85 % and the load have to happen together.
    bar_->setFillAmount(0.999f);
    frames(1);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.back().fill, 1.0f);
    EXPECT_EQ(samples.back().text, "100 %");
    EXPECT_TRUE(samples.back().medium);
    EXPECT_EQ(activeScene(), "Next");
    // The component went away with the Menu scene, so its handle is empty.
    EXPECT_FALSE(loading_);
}

TEST_F(LoadingBar, AtTimeScaleZeroTheBarStaysEmptyAndNothingLoads) {
    test::RecordingAds* ads = addAds();
    open();
    // Time is stopped after the screen opened, so the two opening calls have already been made and
    // the count of 2 below shows that no others followed.
    Time::setTimeScale(0.0f);
    seconds(10);
    EXPECT_EQ(bar_->fillAmount(), 0.0f);
    EXPECT_EQ(samples.back().text, "0 %");
    EXPECT_FALSE(loading_->medium);
    EXPECT_EQ(activeScene(), "Menu");
    EXPECT_EQ(ads->calls.size(), 2u);

    Time::setTimeScale(1.0f);
    // The bar starts from empty once time runs again, so it needs its full 5 s; the extra 0.1 s
    // covers the last frame.
    seconds(5.1);
    EXPECT_EQ(activeScene(), "Next");
}

TEST_F(LoadingBar, UnknownSceneNameLeavesTheBarFullAndLogsOnce) {
    target = "Nowhere";
    open();
    seconds(6);
    // The bar is already full after the first 6 s. These further 3 s are there to show that the
    // failed load is not requested again in each frame.
    seconds(3);
    EXPECT_EQ(activeScene(), "Menu");
    EXPECT_TRUE(isActive("LoadingScreen"));
    EXPECT_EQ(bar_->fillAmount(), 1.0f);
    EXPECT_EQ(textOf("LoadingCountTEXT"), "100 %");
    EXPECT_TRUE(loading_->oneTime);
    EXPECT_EQ(log.count("Scene 'Nowhere' couldn't be loaded"), 1);
}

TEST_F(LoadingBar, EnablingAgainResetsOnlyTheFill) {
    // A name that cannot be loaded keeps the menu and its screen alive after the bar fills, so the
    // same component can be enabled a second time.
    target = "Nowhere";
    open();
    seconds(5.1);
    ASSERT_TRUE(loading_->oneTime);
    find("LoadingScreen")->setActive(false);
    // Enabling sets the fill back to 0 but leaves both flags as they were. The second run
    // therefore fills the bar without switching banners or requesting a load, and the log count
    // stays at 1.
    find("LoadingScreen")->setActive(true);
    EXPECT_EQ(bar_->fillAmount(), 0.0f);
    EXPECT_TRUE(loading_->oneTime);
    EXPECT_TRUE(loading_->medium);
    seconds(6);
    EXPECT_EQ(log.count("couldn't be loaded"), 1);
}

TEST_F(LoadingBar, MissingBarIsReportedAndHarmless) {
    // The scene name is valid and just the bar is missing, so staying in this scene shows that
    // without a bar no load is started.
    addScene("Broken", [](Scene&) {
        GameObject::create("LoadingScreen")->addComponent<FakeLoadingScene>()->sceneName = "Next";
    });
    loadNow("Broken");
    seconds(6);
    EXPECT_EQ(activeScene(), "Broken");
    EXPECT_TRUE(log.contains(LogLevel::Error, "has no filBar"));
}

// Covers the second kind of loading screen, which switches on an object in the same scene instead
// of loading another one. Its bar is active from the start, so it begins to fill in the first
// frame after the load.
class LoadingScreenBar : public test::World {
  protected:
    LoadingScreenBar() {
        addScene("Garage", [](Scene&) {
            GameObject* shown = GameObject::create("Shop");
            shown->setActive(false);
            GameObject* g = GameObject::create("Loading");
            auto* screen = g->addComponent<FakeLoadingScreen>();
            screen->filBar = GameObject::create("filBar", g)->addComponent<Image>();
            screen->Screen = shown;
        });
        // A working ad manager is present on purpose: the empty call list at the end proves
        // something only if there was one to call.
        GameObject* ads = GameObject::create("AdsManager");
        ads->dontDestroyOnLoad();
        ads_ = ads->addComponent<test::RecordingAds>();
        loadNow("Garage");
        screen_ = find("Loading")->getComponent<FakeLoadingScreen>();
    }
    test::RecordingAds* ads_;
    Handle<FakeLoadingScreen> screen_;
};

TEST_F(LoadingScreenBar, ActivatesItsScreenWhenFullOnceAndCallsNoAds) {
    float before = 0.0f;
    int frame = 0;
    int mediumAt = 0;
    while (!isActive("Shop") && frame < 400) {
        // Keeps the fill from before the frame. When the loop ends, a value below 1 here and
        // exactly 1 afterwards show that the object opened in the very frame the bar became full.
        before = screen_->filBar->fillAmount();
        frames(1);
        ++frame;
        // Zero means that the flag has not been seen yet, which works because frames are counted
        // from 1. The checks inside therefore run once, in the frame that crosses 0.85.
        if (!mediumAt && screen_->medium) {
            mediumAt = frame;
            EXPECT_LT(before, 0.85f);
            EXPECT_GE(screen_->filBar->fillAmount(), 0.85f);
        }
    }
    EXPECT_NEAR(mediumAt / 60.0, 4.25, 1.5 / 60.0);
    ASSERT_TRUE(isActive("Shop"));
    EXPECT_LT(before, 1.0f);
    EXPECT_EQ(screen_->filBar->fillAmount(), 1.0f);
    EXPECT_NEAR(frame / 60.0, 5.0, 1.5 / 60.0);
    EXPECT_TRUE(screen_->oneTime);

    // Once: closing the screen and running the bar again does not reopen it.
    find("Shop")->setActive(false);
    find("Loading")->setActive(false);
    find("Loading")->setActive(true);
    EXPECT_EQ(screen_->filBar->fillAmount(), 0.0f);
    // Longer than the 5 s the bar needs, so it fills again. The flag from the first run is what
    // keeps the object closed.
    seconds(6);
    EXPECT_FALSE(isActive("Shop"));
    EXPECT_TRUE(ads_->calls.empty());
}

}  // namespace
}  // namespace br
