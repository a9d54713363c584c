// The ad event catalogue and the ad log: names sent to analytics, the log switch, level events.
#include <gtest/gtest.h>

#include <set>

#include "ads/logging.h"
#include "ads/tarn_admob_ads_manager.h"
#include "support/world.h"

namespace br {
namespace {

class AdLog : public test::World {
  protected:
    // Logs is static, so a value set by one test would carry over into the next; false is the
    // setting under which lines are written.
    void TearDown() override { TarnAdmobAdsManager::Logs.store(false); }
};

TEST_F(AdLog, EachValueSendsItsNameAsLogLineAndEvent) {
    struct Case {
        AdmobEvents value;
        const char* name;
    };
    // A sample over the ad formats and tiers. The texts are compared letter by letter, so
    // spellings such as NoInventery beside NoInventory must stay as they are.
    const Case cases[] = {
        {AdmobEvents::Initializing, "AdmobInitializing"},
        {AdmobEvents::Initialized, "AdmobInitialized"},
        {AdmobEvents::LoadInterstitial_High_Ecpm, "Admob_iAd_LoadRequest_H_Ecpm"},
        {AdmobEvents::LoadIntersitiatial_Low_Ecpm, "Admob_iAd_LoadRequest_L_Ecpm"},
        {AdmobEvents::Interstilial_Displayed_Medium_Ecpm, "Admob_iAd_Displayed_M_Ecpm"},
        {AdmobEvents::Interstitial_NoInventory_High_Ecpm, "Admob_iAd_NoInventery_H_Ecpm"},
        {AdmobEvents::SmallBanner_NoInventory_MediumEcpm, "Admob_AB_NoInventory_M_Ecpm"},
        {AdmobEvents::SmallBannner_Loaded_MediumEcpm, "Admob_AB_Loaded_M_Ecpm"},
        {AdmobEvents::MediumBanner_Load_MediumEcpm, "Admob_MB_LoadRequest_M_Ecpm"},
        {AdmobEvents::RewardedVideo_NoInventory_High_Ecpm, "Admob_rAd_NoInventery_H_Ecpm"},
        {AdmobEvents::RewardedInterstitialAdDisplayed_M_ECPM, "Admob_riAd_Displayed_M_Ecpm"},
        {AdmobEvents::RewardedInterstitialAdClosed_L_ECPM, "Admob_riAd_Closed_L_Ecpm"},
        {AdmobEvents::RewardedInterstitialNoInventory_H_ECPM, "Admob_riAd_NoInventery_H_Ecpm"},
    };
    for (const Case& c : cases) {
        Admob_LogHelper::LogSender(c.value);
        // take() empties the recorded events, so each case sees only its own, while the log keeps
        // growing over the loop.
        EXPECT_EQ(analytics.take(), std::vector<std::string>{c.name}) << static_cast<int>(c.value);
        EXPECT_EQ(log.count(std::string("Tarn >> ") + c.name), 1) << c.name;
    }
    // Pins the numbers themselves, since the tests below address values by number; an enumerator
    // inserted earlier would shift both.
    EXPECT_EQ(static_cast<int>(AdmobEvents::RewardedInterstitialAdDisplayed_M_ECPM), 89);
    EXPECT_EQ(static_cast<int>(AdmobEvents::RewardedInterstitialAdReward_L_ECPM), 94);
}

TEST_F(AdLog, ValuesWithoutANameAndOutOfRangeSendNothing) {
    // 94 is a declared enumerator (RewardedInterstitialAdReward_L_ECPM, pinned above) that has no
    // name, whereas -1 and 1000 belong to no enumerator. Both kinds must be ignored in the same
    // way.
    for (int v : {74, 75, 76, 88, 91, 94, 95, -1, 1000}) {
        Admob_LogHelper::LogSender(static_cast<AdmobEvents>(v));
        EXPECT_TRUE(analytics.events().empty()) << v;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AdLog, EightyNineDistinctNamesFollowingTheNamingRule) {
    std::set<std::string> names;
    for (int v = 0; v < kAdmobEventCount; ++v)
        if (const char* n = eventName(static_cast<AdmobEvents>(v))) names.insert(n);
    // The 95 values from 0 to 94, less the six the test above finds silent (74, 75, 76, 88, 91,
    // 94), leave 89. The set folds duplicates, so a name used twice would lower the count.
    EXPECT_EQ(names.size(), 89u);
    for (const std::string& n : names) {
        if (n == "AdmobInitializing" || n == "AdmobInitialized") continue;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix check.
        EXPECT_EQ(n.rfind("Admob_", 0), 0u) << n;
        EXPECT_EQ(n.substr(n.size() - 5), "_Ecpm") << n;
    }
}

TEST_F(AdLog, TheSwitchSilencesLinesButNotEvents) {
    // True is the silent setting: log lines stop, while events still reach analytics.
    TarnAdmobAdsManager::Logs.store(true);
    Admob_LogHelper::LogGAEvent("x");
    Logging::Log("quiet");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(analytics.events(), std::vector<std::string>{"x"});

    TarnAdmobAdsManager::Logs.store(false);
    Admob_LogHelper::LogGAEvent("A long sentence, with spaces : kept");
    EXPECT_TRUE(log.contains("Tarn >> A long sentence, with spaces : kept"));
    // The events were not taken, so "x" is still at the front and the new one is at the back.
    EXPECT_EQ(analytics.events().back(), "A long sentence, with spaces : kept");
}

TEST_F(AdLog, LevelEventsAndTheFailLineThatDiffersFromItsEvent) {
    Admob_LogHelper::MissionOrLevelFailEventLog("Snow", 3);
    Admob_LogHelper::MissionOrLevelStartedEventLog("Desert", 12);
    Admob_LogHelper::MissionOrLevelCompletedEventLog("Main", 0);
    // Only the fail line has "Number_" in the log; its event below reads LevelFail_Snow_Level_3.
    // The started and completed texts are the same in both places.
    EXPECT_TRUE(log.contains("Tarn >> LevelFail_Snow_Level_Number_3"));
    EXPECT_TRUE(log.contains("Tarn >> LevelStarted_Desert_Level_12"));
    EXPECT_TRUE(log.contains("Tarn >> LevelComplete_Main_Level_0"));
    EXPECT_EQ(analytics.events(),
              (std::vector<std::string>{"LevelFail_Snow_Level_3", "LevelStarted_Desert_Level_12",
                                        "LevelComplete_Main_Level_0"}));
}

}  // namespace
}  // namespace br
