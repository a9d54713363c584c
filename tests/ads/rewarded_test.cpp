// The rewarded formats and the moment each source pays.
#include <gtest/gtest.h>

#include "ads/rewarded_ask.h"
#include "platform/ads/ad_overlay.h"
#include "support/ads_world.h"

namespace br {
namespace {

using Manager = TarnAdmobAdsManager;

// The tests hand pay() to a show call, fire the ad's events and count in `paid` how often the
// callback ran. Each source pays at its own moment: the video when it opens, the rewarded
// interstitial when it closes, the second network when its show completes. ShowRewardedAdsBoth()
// takes the video and the rewarded interstitial in turn, while askForRewardedAd() keeps the turn
// when nothing could be shown. Events of the first network take effect in the next frame, so
// frames(1) stands between firing and checking.
class Rewarded : public test::AdsWorld {
  protected:
    int paid = 0;
    // The callback refers to the fixture's counter, so several callbacks given out in one test add
    // to the same total.
    AdsHandler::RewardUserDelegate pay() {
        return [this] { ++paid; };
    }
};

TEST_F(Rewarded, StartUpRequestsTheRewardedInterstitialThenTheVideo) {
    makeManager();
    net->finishInitialization({{"MobileAds", {AdapterState::Ready, ""}}});
    auto events = analytics.events();
    auto ri = std::find(events.begin(), events.end(), "Admob_riAd_LoadRequest_H_Ecpm");
    auto rv = std::find(events.begin(), events.end(), "Admob_rAd_LoadRequest_H_Ecpm");
    ASSERT_NE(ri, events.end());
    // Both iterators point into the same list, so the smaller one is the earlier request.
    EXPECT_LT(ri, rv);
    EXPECT_EQ(AdsHandler::rAdStatus(), AdsLoadingStatus::Loading);
    EXPECT_EQ(AdsHandler::riAdStatus(), AdsLoadingStatus::Loading);
}

TEST_F(Rewarded, TheVideoPaysOnceWhenItOpensAndAsksForTheNextOneWhenClosed) {
    readyManager();
    auto ad = fill<RewardedAd>("rv");
    ASSERT_TRUE(ads->IsRewardedAdReady());
    ads->ShowRewardedAdsBoth(pay());
    EXPECT_EQ(newEvents(),
              (std::vector<std::string>{"Admob_rAd_ShowCall_H_Ecpm", "Admob_rAd_WillDisplay_H_Ecpm"}));
    net->fire(*ad, AdEvent::Opened);
    EXPECT_EQ(paid, 0) << "paid off the main thread";
    frames(1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(newEvents(), std::vector<std::string>{"Admob_rAd_Displayed_H_Ecpm"});
    // A repeated event of the same ad pays nothing more.
    net->fire(*ad, AdEvent::Opened);
    // The network's own reward event is only logged; payment hangs on Opened, and the callback is
    // used up by the first one.
    net->reward(*ad);
    frames(1);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(log.contains("Rewarded ad granted a reward: 10 coins"));
    // Drops the events of the repeats, so the list checked after Closed holds only what closing
    // caused.
    newEvents();

    net->calls.clear();
    net->fire(*ad, AdEvent::Closed);
    frames(1);
    EXPECT_TRUE(log.contains("Tarn >> Admob:rad:Closed_H_Ecpm"));
    EXPECT_EQ(newEvents(),
              (std::vector<std::string>{"Admob_rAd_Closed_H_Ecpm", "Admob_rAd_LoadRequest_H_Ecpm"}));
    EXPECT_EQ(net->calls, std::vector<std::string>{"load rewarded rv"});
    EXPECT_EQ(paid, 1);
}

TEST_F(Rewarded, TheRewardedInterstitialPaysWhenDismissed) {
    readyManager();
    auto ad = fill<RewardedInterstitialAd>("ri");
    ads->ShowRewardedAdsBoth(pay());  // the video: none loaded, nothing shown
    EXPECT_EQ(paid, 0);
    // The call above used up the video's turn although nothing was shown, so this one reaches the
    // rewarded interstitial.
    ads->ShowRewardedAdsBoth(pay());
    EXPECT_EQ(net->calls.back(), "show rewarded interstitial ri");
    net->fire(*ad, AdEvent::Opened);
    frames(1);
    EXPECT_EQ(paid, 0);
    // Opening already marks the ad as spent, but unlike the video it pays nothing until Closed.
    EXPECT_EQ(AdsHandler::riAdStatus(), AdsLoadingStatus::NotLoaded);
    net->fire(*ad, AdEvent::Closed);
    frames(1);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(ads->rewardedInterstitialHighECPMLoaded);
    EXPECT_EQ(net->calls.back(), "load rewarded interstitial ri");
}

TEST_F(Rewarded, AFailedVideoSwitchesToTheSecondNetworkWhichPaysOnCompletion) {
    readyManager();
    auto ad = fill<RewardedAd>("rv");
    ads->ShowRewardedVideo(pay());
    // A show that fails must not pay. It makes the second network the source and starts a load
    // there.
    net->fire(*ad, AdEvent::FailedToOpen);
    frames(1);
    EXPECT_EQ(AdsHandler::rAdStatus(), AdsLoadingStatus::NoInventory);
    EXPECT_TRUE(Manager::VeltRewarded());
    EXPECT_EQ(net->calls.back(), "velt load velt-rv");
    EXPECT_EQ(paid, 0);

    ads->ShowRewardedVideo(pay());
    auto* show = net->veltShow("velt-rv");
    ASSERT_NE(show, nullptr);
    // No frame is run here: completion on the second network pays within the call. The total of 1
    // also shows that the callback of the failed show never ran.
    show->sink.complete(VeltShowCompletionState::Completed);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(log.contains("Velt Ads Rewarded Ad Completed"));
    EXPECT_TRUE(log.contains("Ad_completed"));
    // Once its ad is used, the second network gives way to the first network's video until a new
    // load is answered.
    EXPECT_TRUE(Manager::RewardVideo_High_Ecpm());
    // Reloaded with the manager listening: its answer makes the second network the source again.
    net->answerVeltLoad("velt-rv");  // the earlier load, made without a listener
    EXPECT_TRUE(Manager::RewardVideo_High_Ecpm());
    net->answerVeltLoad("velt-rv");
    EXPECT_TRUE(Manager::VeltRewarded());
}

TEST_F(Rewarded, AFailedLoadIsAskedAgainAfterAGrowingPause) {
    readyManager();
    net->answerLoad("rv", AdError{3, "no fill"});
    EXPECT_TRUE(log.contains("Rewarded ad failed to load an ad with error : code 3: no fill"));
    EXPECT_EQ(AdsHandler::rAdStatus(), AdsLoadingStatus::NotLoaded);
    EXPECT_NEAR(ads->retryIn(Manager::Retry::RewardedVideo), 10.0, 0.1);
    net->calls.clear();
    // Goes just past the 10 second pause, so exactly one retry is due; its failure then doubles
    // the pause to 20 seconds.
    seconds(10.1);
    EXPECT_EQ(net->calls, std::vector<std::string>{"load rewarded rv"});
    net->answerLoad("rv", AdError{3, "no fill"});
    EXPECT_NEAR(ads->retryIn(Manager::Retry::RewardedVideo), 20.0, 0.1);
}

TEST_F(Rewarded, AShowWithNothingReadyReplacesTheCallbackAndPaysNothing) {
    readyManager();
    ads->ShowRewardedVideo(pay());
    ads->ShowRewardedInterstitialAd(pay());
    // Gives a late payment two frames to show itself; the callback stays stored, not run.
    frames(2);
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(Manager::NotifyReward() != nullptr);
}

TEST_F(Rewarded, AVideoButtonWithNothingReadySaysSoAsksForALoadAndPlaysOnceItCame) {
    readyManager();
    // Ends the load begun at start-up. While it was still running, the manager's guard would drop
    // the request that the ask below must make.
    net->answerLoad("rv", AdError{3, "no fill"});
    net->calls.clear();
    // The first ask finds no video: the player reads why, the video is asked for again at once, and
    // the manager's turn stays with the video.
    EXPECT_FALSE(askForRewardedAd(*ads, pay()));
    EXPECT_TRUE(isActive("NoVideoMessage"));
    EXPECT_EQ(textOf("NoVideoText"), kNoVideoMessage);
    EXPECT_EQ(net->calls, std::vector<std::string>{"load rewarded rv"});
    EXPECT_EQ(ads->nextRewardedFormat(), 0);
    // A second ask while that load runs asks nothing more (the manager's guard) and pays nothing.
    net->calls.clear();
    EXPECT_FALSE(askForRewardedAd(*ads, pay()));
    EXPECT_TRUE(net->calls.empty());
    seconds(NoVideoNotice::kSeconds + 0.1);
    EXPECT_FALSE(isActive("NoVideoMessage"));
    EXPECT_EQ(paid, 0) << "the message paid";

    // Answers the load that the first failed ask started, so no further request is needed before
    // the video can play.
    auto ad = fill<RewardedAd>("rv");
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(askForRewardedAd(*ads, pay()));
    EXPECT_EQ(net->shown.size(), 1u);
    net->fire(*ad, AdEvent::Opened);
    frames(1);
    // Three asks each passed a callback, and only the one whose video opened is paid.
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(isActive("NoVideoMessage"));
}

TEST_F(Rewarded, AVideoButtonOnTheRewardedInterstitialsTurnAsksForThatFormat) {
    readyManager();
    ASSERT_NE(fill<RewardedAd>("rv"), nullptr);
    ASSERT_TRUE(askForRewardedAd(*ads, pay()));  // the video's turn; the next is the rewarded interstitial's
    // The rewarded interstitial's start-up load must have ended before the ask can request it
    // again.
    net->answerLoad("ri", AdError{3, "no fill"});
    net->calls.clear();
    EXPECT_FALSE(askForRewardedAd(*ads, pay()));
    // The exact list shows that only the format whose turn it is gets requested, not the video as
    // well.
    EXPECT_EQ(net->calls, std::vector<std::string>{"load rewarded interstitial ri"});
    EXPECT_TRUE(isActive("NoVideoMessage"));
}

}  // namespace
}  // namespace br
