// The simulated ad networks: fill, latency, expiry, one show per ad, the overlay the player closes, and
// events delivered on the network's own thread.
#include "platform/ads/simulated_network.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/ads/ad_overlay.h"
#include "platform/ads/ads_platform.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/velt_ads.h"
#include "support/world.h"

namespace br {
namespace {

// Takes chance out of the network: every listed format fills, no show fails, and a load answers
// between 0.5 and 1.0 s. Tests can then wait fixed times, 0.45 s for "not yet" and 1.1 s for
// "surely answered". An interstitial can be closed at once, a rewarded ad after 2 s. Of the second
// network's placements only velt-rv is listed as rewarded.
SimulatedAdsConfig sure() {
    SimulatedAdsConfig c;
    for (SimulatedFormatRates* r : {&c.interstitial, &c.rewarded, &c.rewardedInterstitial, &c.appOpen,
                                    &c.banner, &c.veltInterstitial, &c.veltRewarded}) {
        r->fill = 1.0;
        r->showFailure = 0.0;
        r->latencyMin = 0.5;
        r->latencyMax = 1.0;
    }
    c.rewarded.rewardSeconds = 2.0;
    c.rewarded.closeAfterSeconds = 2.0;
    c.interstitial.closeAfterSeconds = 0.0;
    c.veltRewardedPlacements = {"velt-rv"};
    return c;
}

class SimulatedNetwork : public test::World {
  protected:
    // The platform takes ownership of the new network; the returned reference lets a test ask it
    // for things such as its event thread. Call this before loading any ad.
    SimulatedAdNetwork& use(SimulatedAdsConfig c = sure()) {
        return AdsPlatform::current().use(std::make_unique<SimulatedAdNetwork>(std::move(c)));
    }
    template <class Ad>
    std::shared_ptr<Ad> loadNow(const std::string& unit) {
        // The callback writes into this local, so the wait below has to outlast the longest
        // latency, 1.0 s with sure(). A test that raises latencyMax must lengthen the wait too.
        // The result is null if the load failed.
        std::shared_ptr<Ad> got;
        Ad::load(unit, AdRequest{}, [&](std::shared_ptr<Ad> ad, const AdError*) { got = ad; });
        seconds(1.1);
        return got;
    }
};

TEST_F(SimulatedNetwork, FillDecidesTheLoadAfterItsLatency) {
    for (double fill : {0.0, 1.0}) {
        SimulatedAdsConfig c = sure();
        c.interstitial.fill = fill;
        use(c);
        int calls = 0;
        std::shared_ptr<InterstitialAd> got;
        std::optional<AdError> error;
        InterstitialAd::load("int", AdRequest{}, [&](std::shared_ptr<InterstitialAd> ad, const AdError* e) {
            ++calls;
            got = ad;
            // The error is copied, because the pointer belongs to the call and is read here only
            // while the callback runs.
            if (e) error = *e;
        });
        seconds(0.45);
        EXPECT_EQ(calls, 0) << "answered before the shortest latency";
        // This brings the total to 1.05 s, past the longest latency, so the one answer must have
        // come, whether it is an ad or a no-fill error.
        seconds(0.6);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got != nullptr, fill == 1.0);
        EXPECT_EQ(error.has_value(), fill == 0.0);
        if (got) {
            EXPECT_TRUE(got->canShow());
        }
        if (error) {
            EXPECT_EQ(error->code, ad_error::kNoFill);
        }
    }
}

TEST_F(SimulatedNetwork, AnAdShowsOnceOnAnOverlayAndItsEventsArriveOnTheNetworksThread) {
    SimulatedAdNetwork& net = use();
    auto ad = loadNow<InterstitialAd>("int");
    ASSERT_TRUE(ad);
    std::vector<std::string> seen;
    // Starts true and is and-ed with each event, so one event on the wrong thread leaves it false
    // for good. The failedToOpen handler doesn't go through note() and is not part of this check.
    bool offMain = true;
    const auto main = std::this_thread::get_id();
    auto note = [&](const char* what) {
        // The text is captured by value because the parameter is gone once note() returns; the
        // list, the flag and the network outlive the handlers' use and are captured by reference.
        return [&, what] {
            seen.push_back(what);
            offMain = offMain && std::this_thread::get_id() == net.eventThread() && net.eventThread() != main;
        };
    };
    ad->events.opened = note("opened");
    ad->events.impressionRecorded = note("impression");
    ad->events.clicked = note("clicked");
    ad->events.closed = note("closed");
    ad->events.failedToOpen = [&](const AdError* e) { seen.push_back("failed " + std::to_string(e->code)); };
    ad->show();
    EXPECT_FALSE(ad->canShow());
    EXPECT_TRUE(isActive("AdOverlay"));
    EXPECT_TRUE(isActive("closeAd"));
    ASSERT_TRUE(click("clickAd"));
    ASSERT_TRUE(click("closeAd"));
    frames(1);
    EXPECT_FALSE(isActive("AdOverlay"));
    // An ad is spent after one show. The second attempt must report code 5, and do so before
    // show() returns, since the list is compared on the next line.
    ad->show();
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "impression", "clicked", "closed", "failed 5"}));
    EXPECT_TRUE(offMain);
}

TEST_F(SimulatedNetwork, RewardedCountdownEarnsOnceAndClosesOnlyAfterIt) {
    use();
    auto ad = loadNow<RewardedAd>("rv");
    int earned = 0;
    ad->show([&](const AdReward&) { ++earned; });
    frames(1);
    EXPECT_FALSE(isActive("closeAd"));
    EXPECT_EQ(textOf("AdCountdown"), "Reward in 2 s");
    // Past the 2 s set in sure(): the reward is given when the countdown ends, not when the ad is
    // closed. The wait after closing shows that closing doesn't give it again.
    seconds(2.1);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(textOf("AdCountdown"), "Reward earned");
    // The line stands beside the close button, not under it, on a wide screen and a phone alike.
    for (glm::vec2 screen : {glm::vec2(1280.0f, 720.0f), glm::vec2(2400.0f, 1080.0f)}) {
        const auto line = find("AdCountdown")->getComponent<RectLayout>()->screenRect(screen);
        const auto close = find("closeAd")->getComponent<RectLayout>()->screenRect(screen);
        // Two boxes are apart if they are separated along one axis. Here the text may end left of
        // the button or lie wholly above or below it; lying to its right is not accepted.
        EXPECT_TRUE(line.max.x <= close.min.x || line.min.y >= close.max.y || line.max.y <= close.min.y)
            << "the countdown runs under the close button at " << screen.x << " x " << screen.y;
    }
    ASSERT_TRUE(click("closeAd"));
    seconds(1.0);
    EXPECT_EQ(earned, 1);
}

TEST_F(SimulatedNetwork, ExpiredAdsFailToOpen) {
    struct Case {
        AdFormat format;
        double expiry;
    };
    for (Case c : {Case{AdFormat::Interstitial, 3600.0}, Case{AdFormat::AppOpen, 4 * 3600.0}}) {
        // The expiry is cut to 2 s to keep the test short, while the check below reads a fresh
        // config to hold the real defaults: 3600 s for an interstitial and 14400 s for an app-open
        // ad.
        SimulatedAdsConfig config = sure();
        (c.format == AdFormat::AppOpen ? config.appOpen : config.interstitial).expirySeconds = 2.0;
        use(config);
        EXPECT_EQ(
            (c.format == AdFormat::AppOpen ? SimulatedAdsConfig{}.appOpen : SimulatedAdsConfig{}.interstitial)
                .expirySeconds,
            c.expiry);
        std::shared_ptr<FullScreenAd> ad =
            c.format == AdFormat::AppOpen ? std::shared_ptr<FullScreenAd>(loadNow<AppOpenAd>("open"))
                                          : std::shared_ptr<FullScreenAd>(loadNow<InterstitialAd>("int"));
        int code = -1;
        ad->events.failedToOpen = [&](const AdError* e) { code = e->code; };
        // The ad arrived 0.5 to 1.0 s into the 1.1 s that loadNow() waits, so it is already 0.1 to
        // 0.6 s old. Two more seconds make it 2.1 to 2.6 s, past the expiry in either case.
        seconds(2.0);
        EXPECT_TRUE(ad->canShow()) << "an expired ad still says it can show";
        // The ad is held by its base type, so a cast is needed to reach the show() of each format.
        if (auto* open = dynamic_cast<AppOpenAd*>(ad.get())) open->show();
        if (auto* inter = dynamic_cast<InterstitialAd*>(ad.get())) inter->show();
        EXPECT_EQ(code, ad_error::kExpired);
        EXPECT_FALSE(isActive("AdOverlay"));
    }
}

TEST_F(SimulatedNetwork, BannersLoadAndCountOneImpressionWhenFirstShown) {
    use();
    auto view = BannerView::create("b1", AdSize::banner(), AdPosition::Top, "Banner1");
    int loaded = 0, impressions = 0;
    view->events.loaded = [&] { ++loaded; };
    view->events.impressionRecorded = [&] { ++impressions; };
    view->load(AdRequest{});
    // Hidden before the load answers, so the banner loads out of sight: loaded fires, but no
    // impression may be counted until the first show(). Hiding and showing it again doesn't add
    // another.
    view->hide();
    seconds(1.1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(impressions, 0);
    view->show();
    view->hide();
    view->show();
    EXPECT_EQ(impressions, 1);
    EXPECT_TRUE(isActive("Banner1"));
    view->destroy();
    frames(1);
    EXPECT_EQ(find("Banner1"), nullptr);
}

// Writes every load and show event into one list as text, so a test can compare the whole order of
// events at once. Errors appear by name, the completion state as its number.
class VeltListener : public VeltLoadListener, public VeltShowListener {
  public:
    std::vector<std::string> heard;
    void OnVeltAdsAdLoaded(const std::string& id) override { heard.push_back("loaded " + id); }
    void OnVeltAdsFailedToLoad(const std::string& id, VeltLoadError e, const std::string&) override {
        heard.push_back("load failed " + id + " " + toString(e));
    }
    void OnVeltAdsShowFailure(const std::string& id, VeltShowError e, const std::string&) override {
        heard.push_back("show failed " + id + " " + toString(e));
    }
    void OnVeltAdsShowStart(const std::string& id) override { heard.push_back("start " + id); }
    void OnVeltAdsShowClick(const std::string& id) override { heard.push_back("click " + id); }
    void OnVeltAdsShowComplete(const std::string& id, VeltShowCompletionState s) override {
        heard.push_back("complete " + id + " " + std::to_string(static_cast<int>(s)));
    }
};

TEST_F(SimulatedNetwork, SecondNetworkLoadsShowsAndCompletes) {
    use();
    VeltAds::initialize("game", true, nullptr);
    VeltListener l;
    VeltAds::show("velt-rv", &l);  // before it started
    // Initialisation takes time too. The same show() fails with NotInitialized before this wait
    // and with NotReady after it, when nothing has been loaded yet.
    seconds(0.6);
    VeltAds::show("velt-rv", &l);  // nothing loaded
    VeltAds::load("velt-rv", &l);
    seconds(1.1);
    VeltAds::show("velt-rv", &l);
    seconds(5.1);  // the rewarded placement's countdown
    ASSERT_TRUE(click("closeAd"));
    // A listener removed before its answer hears nothing.
    VeltAds::load("velt-int", &l);
    // The listener is a local passed by pointer, so it must be removed before it goes out of
    // scope. The wait that follows covers the full latency, and the list must still end with the
    // completion of velt-rv.
    VeltAds::removeListener(&l);
    seconds(1.1);
    EXPECT_EQ(l.heard,
              (std::vector<std::string>{"show failed velt-rv NotInitialized", "show failed velt-rv NotReady",
                                        "loaded velt-rv", "start velt-rv", "complete velt-rv 1"}));
}

}  // namespace
}  // namespace br
