// The interstitial waterfall: the first network's unit, the second network behind it, and ShowInt's
// loading overlay.
#include <gtest/gtest.h>

#include "ads/loading_ads.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "support/ads_world.h"

namespace br {
namespace {

using Manager = TarnAdmobAdsManager;

// Brings the shared ads world to the point most tests here start from: an interstitial loaded and
// its events already read. The scripted network records calls in net->calls and answers only when
// a test tells it to, so the states between request, answer and show can be checked one by one.
class Interstitial : public test::AdsWorld {
  protected:
    // Needs readyManager() first, since a load before the network is ready is ignored. newEvents()
    // hands out what arrived since its last call; calling it here discards the load's events so
    // that the test's next check starts empty.
    std::shared_ptr<InterstitialAd> loaded() {
        ads->LoadInterstitialAd();
        auto ad = fill<InterstitialAd>("int");
        newEvents();
        return ad;
    }
};

TEST_F(Interstitial, FirstLoadRequestsOnceAndASecondIsIgnored) {
    readyManager();
    // Start-up makes requests of its own, so they are dropped before an exact comparison of the
    // list.
    net->calls.clear();
    ads->LoadInterstitialAd();
    ads->LoadInterstitialAd();
    EXPECT_EQ(net->calls, std::vector<std::string>{"load interstitial int"});
    EXPECT_EQ(newEvents(), std::vector<std::string>{"Admob_iAd_LoadRequest_H_Ecpm"});
    // The list holds the one pending request. It is empty again after a close or a failed load, as
    // later tests check.
    EXPECT_EQ(Manager::Int_Velt().size(), 1u);
    EXPECT_EQ(AdsHandler::iAdStatus(), AdsLoadingStatus::Loading);
}

TEST_F(Interstitial, NothingBeforeTheFirstNetworkIsReady) {
    // The manager exists but the network's initialization has not been answered, so both calls
    // must return without reaching it.
    makeManager();
    net->calls.clear();
    ads->LoadInterstitialAd();
    ads->ShowInterstitialAd();
    EXPECT_TRUE(net->calls.empty());
    EXPECT_FALSE(ads->IsInterstitialAdReady());
}

TEST_F(Interstitial, LoadShowCloseWithItsEventsOnTheMainThread) {
    readyManager();
    auto ad = loaded();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ads->IsInterstitialAdReady());
    EXPECT_TRUE(log.contains("Tarn >> Interstitial ad loaded with response : scripted network, unit int"));
    ads->ShowInterstitialAd();
    EXPECT_EQ(newEvents(), std::vector<std::string>{"Admob_iAd_WillDisplay_H_Ecpm"});
    EXPECT_EQ(net->calls.back(), "show interstitial int");

    // All three events are fired before a frame runs, which separates what happens at once (the
    // texts) from what is queued (status, analytics and clean-up).
    for (AdEvent e : {AdEvent::Opened, AdEvent::Impression, AdEvent::Closed}) net->fire(*ad, e);
    // The texts are sent where the events arrive; the state waits for the main thread.
    EXPECT_EQ(newEvents(), (std::vector<std::string>{"Interstitial ad full screen content opened.",
                                                     "Interstitial ad recorded an impression.",
                                                     "Interstitial ad full screen content closed."}));
    // The status still reads Loading although the ad was ready and has been shown, so readiness
    // has to be asked through IsInterstitialAdReady() and not through this status.
    EXPECT_EQ(AdsHandler::iAdStatus(), AdsLoadingStatus::Loading);
    frames(1);
    EXPECT_EQ(newEvents(), (std::vector<std::string>{"Admob_iAd_Displayed_H_Ecpm", "Admob_iAd_Loaded_H_Ecpm",
                                                     "Admob_iAd_Closed_H_Ecpm"}));
    EXPECT_EQ(AdsHandler::iAdStatus(), AdsLoadingStatus::NotLoaded);
    EXPECT_TRUE(Manager::Int_Velt().empty());
    // Closing takes the ad out of the list and also destroys it; the shared pointer held by the
    // test keeps the object readable for this check.
    EXPECT_TRUE(ad->destroyed());
    EXPECT_EQ(net->calls.back(), "destroy interstitial int");
    // No new interstitial until a caller asks.
    EXPECT_TRUE(net->loads.empty() || net->loads.back().ad->unit() != "int");
}

TEST_F(Interstitial, AFailedOpenSwitchesToTheSecondNetworkAndBackAfterItsShow) {
    readyManager();
    auto ad = loaded();
    ads->ShowInterstitialAd();
    AdError error{7, "could not present"};
    // The error is passed by address from a worker thread, and its effects are checked after the
    // next frame.
    net->fire(*ad, AdEvent::FailedToOpen, On::WorkerThread, &error);
    frames(1);
    EXPECT_EQ(newEvents(),
              (std::vector<std::string>{
                  "Admob_iAd_WillDisplay_H_Ecpm",
                  "Interstitial ad failed to open full screen content with error : code 7: could "
                  "not present",
                  "Admob_iAd_NoInventery_H_Ecpm", "Load_Velt_Int"}));
    // The two flags move as a pair and choose the network for the next show: false and true send
    // it to the second one, and the completed show below turns them back.
    EXPECT_FALSE(Manager::Interstitial_HighEcpm());
    EXPECT_TRUE(Manager::VeltAds());
    EXPECT_EQ(net->calls.back(), "velt load velt-int");

    // The second network is asked to show whatever its load said.
    ads->ShowInterstitialAd();
    EXPECT_EQ(newEvents(), std::vector<std::string>{"velt_interstitial_loaded"});
    ASSERT_NE(net->veltShow("velt-int"), nullptr);
    // No frame is run after this, so the second network's completion restores the flags and the
    // status directly.
    net->veltShow("velt-int")->sink.complete(VeltShowCompletionState::Completed);
    EXPECT_TRUE(log.contains("Ad_completed"));
    EXPECT_TRUE(Manager::Interstitial_HighEcpm());
    EXPECT_FALSE(Manager::VeltAds());
    EXPECT_EQ(AdsHandler::iAdStatus(), AdsLoadingStatus::NotLoaded);
}

TEST_F(Interstitial, AFailedLoadLetsTheNextCallerAskAgain) {
    readyManager();
    struct Case {
        std::optional<AdError> error;
        bool withAd;
        const char* text;
    };
    const Case cases[] = {
        {AdError{3, "no fill"}, true, "Interstitial ad failed to load an ad with error : code 3: no fill"},
        {std::nullopt, false, "Unexpected error: Interstitial load event fired with null ad and null error."},
    };
    // Each failure has to reset the status and empty the list, or the next round's load would be
    // ignored as already pending. The second case has neither an ad nor an error, which must count
    // as a failure too.
    for (const Case& c : cases) {
        ads->LoadInterstitialAd();
        net->answerLoad("int", c.error, c.withAd);
        // The request's own event comes earlier in the list, so the failure text is looked for at
        // the end.
        EXPECT_EQ(newEvents().back(), c.text);
        EXPECT_EQ(AdsHandler::iAdStatus(), AdsLoadingStatus::NotLoaded);
        EXPECT_TRUE(Manager::Int_Velt().empty());
    }
    net->calls.clear();
    ads->LoadInterstitialAd();
    EXPECT_EQ(net->calls, std::vector<std::string>{"load interstitial int"});
}

// The parameter is ShowInt's timeScaled argument. It moves the moment the overlay goes away, 0.3 s
// when true and 0.4 s when false, but not the show or the callback.
class ShowIntTiming : public Interstitial, public ::testing::WithParamInterface<bool> {};

TEST_P(ShowIntTiming, RequestAt02CallbackAt03OverlayGoneAt03Or04) {
    const bool timeScaled = GetParam();
    readyManager();
    GameObject* overlay = GameObject::create("Loading");
    // Hidden before LoadingAds is added, so the component has its handler by the time ShowInt
    // makes the overlay active.
    overlay->setActive(false);
    overlay->dontDestroyOnLoad();
    overlay->addComponent<LoadingAds>()->handler = ads;
    ads->Loading = overlay;
    loaded();

    // -1 means not seen yet. A step that never happens keeps that value and fails its check below.
    double start = Time::time(), shownAt = -1, calledAt = -1, hiddenAt = -1;
    ads->ShowInt([&] { calledAt = Time::time() - start; }, timeScaled);
    EXPECT_TRUE(overlay->activeSelf());
    // 40 frames of 1/60 s cover about 0.67 s, well past the latest expected moment at 0.4 s.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        const double t = Time::time() - start;
        // The ad stops being ready when it is shown, so the first frame without a ready ad marks
        // the show.
        if (shownAt < 0 && !ads->IsInterstitialAdReady()) shownAt = t;
        if (hiddenAt < 0 && !overlay->activeSelf()) hiddenAt = t;
    }
    const double frame = 1.0 / 60.0;
    // States are sampled once a frame, so a step may be seen one frame off. For 0.2 s, which is
    // frame 12, frames 11 to 13 pass; 1e-6 absorbs rounding.
    EXPECT_NEAR(shownAt, 0.2, frame + 1e-6);
    EXPECT_NEAR(calledAt, 0.3, frame + 1e-6);
    EXPECT_NEAR(hiddenAt, timeScaled ? 0.3 : 0.4, frame + 1e-6);
    EXPECT_EQ(net->callsStartingWith("show interstitial").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Interstitial, ShowIntTiming, ::testing::Bool());

}  // namespace
}  // namespace br
