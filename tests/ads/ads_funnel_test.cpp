// The ads funnel report over an analytics log written by a session on a scripted network.
#include "ads/ads_funnel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/ads_world.h"
#include "support/temp_dir.h"

namespace br {
namespace {

// Plays one scripted ad session, writes the analytics events it produced to a log file, and checks
// what the funnel report counts from that log. The session drives the manager through a network
// whose answers the test gives, so each expected number can be traced to a step of playSession.
// Both tests call playSession first and writeLog after it, because the log is made from the events
// recorded so far. One test reads the counts through AdsFunnel, the other checks the printed text
// and the return value of runAdsReport.
class AdsFunnelReport : public test::AdsWorld {
  protected:
    // A session whose outcome the test knows: every format requested, some filled, shown, tapped, failed.
    void playSession() {
        readyManager();
        // Banners: the first fills, the second fails on both tiers, the medium rectangle fills.
        net->fire(*net->banner("SmallBanner_L_Medium_Ecpm"), AdEvent::Loaded);
        AdError noFill{ad_error::kNoFill, "no fill"};
        net->fire(*net->banner("SmallBanner_R_Medium_Ecpm"), AdEvent::FailedToLoad, On::WorkerThread,
                  &noFill);
        net->fire(*net->banner("MediumBannerMediumEcpm"), AdEvent::FailedToLoad, On::WorkerThread, &noFill);
        // The failures were delivered on a worker thread and are handled in this frame. Only then
        // do the low-tier views exist, so looking them up any earlier would find nothing to fire
        // on.
        frames(1);
        net->fire(*net->banner("SmallBanner_R_Low_ECPM"), AdEvent::FailedToLoad, On::WorkerThread, &noFill);
        net->fire(*net->banner("MediumBannerLowEcpm"), AdEvent::Loaded);
        frames(1);
        // Rewarded video: filled, shown, earned, clicked, closed; the reload is not filled.
        auto video = fill<RewardedAd>("rv");
        ads->ShowRewardedAdsBoth([] {});
        for (AdEvent e : {AdEvent::Opened, AdEvent::Impression, AdEvent::Clicked}) net->fire(*video, e);
        net->reward(*video);
        net->fire(*video, AdEvent::Closed);
        frames(1);
        // Answers the reload, not the first request: closing the video made the manager ask again
        // once the frame ran. This gives the rewarded row its 2 requests with 1 fill.
        net->answerLoad("rv", noFill);
        // Rewarded interstitial: empty answer.
        net->answerLoad("ri", std::nullopt, false);
        // Interstitial: fails to open, the second network shows it to the end.
        ads->LoadInterstitialAd();
        auto inter = fill<InterstitialAd>("int");
        ads->ShowInterstitialAd();
        AdError failed{ad_error::kShowFailed, "could not present"};
        net->fire(*inter, AdEvent::FailedToOpen, On::WorkerThread, &failed);
        // The failed opening is handled in this frame, which hands the interstitial over to the
        // second network. The same ShowInterstitialAd call then reaches velt-int.
        frames(1);
        net->answerVeltLoad("velt-int");
        ads->ShowInterstitialAd();
        auto* show = net->veltShow("velt-int");
        show->sink.start();
        show->sink.complete(VeltShowCompletionState::Completed);
    }
    // Writes one JSON object per line, all with the same time, and then one line that cannot be
    // parsed, so every log has exactly one bad line. A second call in the same test overwrites the
    // file.
    std::string writeLog(const std::vector<std::string>& events) {
        std::string path = dir.file("analytics.jsonl");
        std::ofstream out(path);
        for (const auto& e : events) out << nlohmann::json{{"event", e}, {"time", 1.0}}.dump() << "\n";
        out << "not json\n";
        return path;
    }
    test::TempDir dir;
};

TEST_F(AdsFunnelReport, CountsEachFormatOnEachNetwork) {
    playSession();
    AdsFunnel funnel;
    std::string error;
    ASSERT_TRUE(funnel.addFile(writeLog(analytics.events()), error)) << error;
    EXPECT_EQ(funnel.runs(), 1);
    EXPECT_EQ(funnel.badLines(), 1);

    struct Row {
        const char* network;
        const char* format;
        int requests, fills, shows, impressions, clicks, completions;
    };
    // The banner row adds three medium-tier requests at start-up and two low-tier ones after the
    // failures, 5 in all; the left small banner and the low medium rectangle make the 2 fills. The
    // interstitial counts as shown but has no impression, since it failed to open.
    const Row rows[] = {
        {"admob", "banner", 5, 2, 0, 0, 0, 0},
        {"admob", "rewarded", 2, 1, 1, 1, 1, 1},
        {"admob", "rewarded_interstitial", 1, 0, 0, 0, 0, 0},
        {"admob", "interstitial", 1, 1, 1, 0, 0, 0},
        {"velt", "velt-int", 1, 1, 1, 1, 0, 1},
    };
    for (const Row& r : rows) {
        const FunnelCounts* c = funnel.find(r.network, r.format);
        ASSERT_NE(c, nullptr) << r.format;
        EXPECT_EQ(c->requests, r.requests) << r.format;
        EXPECT_EQ(c->fills, r.fills) << r.format;
        EXPECT_EQ(c->shows, r.shows) << r.format;
        EXPECT_EQ(c->impressions, r.impressions) << r.format;
        EXPECT_EQ(c->clicks, r.clicks) << r.format;
        EXPECT_EQ(c->completions, r.completions) << r.format;
    }
    // Both tiers of the right small banner and the medium tier of the rectangle were refused,
    // which makes 3.
    EXPECT_EQ(funnel.find("admob", "banner")->loadFailures.at("no_fill"), 3);
    EXPECT_EQ(funnel.find("admob", "rewarded")->loadFailures.at("no_fill"), 1);
    EXPECT_EQ(funnel.find("admob", "rewarded_interstitial")->loadFailures.at("empty"), 1);
    EXPECT_EQ(funnel.find("admob", "interstitial")->showFailures.at("show_failed"), 1);
    EXPECT_EQ(funnel.switches().at("interstitial: admob -> velt (failed to open)"), 1);
    EXPECT_EQ(funnel.switches().at("velt-int: velt -> admob (shown)"), 1);
    EXPECT_EQ(funnel.switches().at("medium banner: medium -> low tier"), 1);
}

TEST_F(AdsFunnelReport, PrintsOneRowPerFormatAndNamesAFileItCannotRead) {
    playSession();
    std::ostringstream out, err;
    const std::string log = writeLog(analytics.events());
    // Passing the same log twice doubles every count: the rewarded row goes from 2 requests and 1
    // fill to 4 and 2, and its fill rate stays at 50.0%. The unparsable line in each copy does not
    // change the return value of 0.
    EXPECT_EQ(runAdsReport({log, log}, out, err), 0);
    const std::string report = out.str();
    EXPECT_NE(report.find("Ads funnel: 2 runs"), std::string::npos) << report;
    EXPECT_NE(report.find(
                  "admob    rewarded                        4      2  50.0%      2      2      2         2"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("interstitial: admob -> velt (failed to open): 2"), std::string::npos) << report;

    EXPECT_EQ(runAdsReport({dir.file("missing.jsonl")}, out, err), 1);
    EXPECT_NE(err.str().find("missing.jsonl: cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace br
