// The ads soak over a few minutes of play on simulated networks that always fill.
#include "app/ads_soak.h"

#include <gtest/gtest.h>

#include "ads/ads_funnel.h"
#include "frontend/scenes.h"
#include "platform/ads/ads_platform.h"
#include "platform/ads/simulated_network.h"
#include "platform/core/runtime.h"
#include "platform/services/analytics.h"
#include "platform/store/memory_pref_store.h"
#include "scenes/ads_setup.h"
#include "scenes/build_list.h"

namespace br {
namespace {

// Plays the game's scenes with the ads manager on a simulated network, then counts the captured
// analytics events per format. Preferences are kept in memory, so no saved state from another run
// takes part.
TEST(AdsSoak, EveryFormatIsRequestedFilledAndShownAndNoRewardPaysTwice) {
    RuntimeOptions ro;
    ro.store = std::make_unique<MemoryPrefStore>();
    Runtime rt(std::move(ro));
    SimulatedAdsConfig c;
    // The loop goes over pointers so that it changes the config itself and not copies. With fill
    // at 1 and show failures at 0, a missing impression cannot be put down to an unlucky draw.
    for (SimulatedFormatRates* r : {&c.interstitial, &c.rewarded, &c.rewardedInterstitial, &c.banner}) {
        r->fill = 1.0;
        r->showFailure = 0.0;
    }
    // Installed before the manager is built, so its first requests already go to the simulated
    // network.
    AdsPlatform::current().use(std::make_unique<SimulatedAdNetwork>(c));
    registerScenes(rt.scenes());
    loadScene(Scenes::Splash);
    rt.finishPendingLoad();
    buildAdsManager();

    AnalyticsCapture capture;
    AdsSoakOptions o;
    o.minutes = 4.0;
    o.fps = 30;
    AdsSoakResult r = runAdsSoak(rt, o);
    // 4 minutes x 60 s x 30 frames = 7200 frames.
    EXPECT_EQ(r.frames, 4u * 60u * 30u);
    EXPECT_GT(r.scenesVisited, 3);
    EXPECT_GT(r.rewardsPaid, 0);
    EXPECT_EQ(r.paidTwice, 0);

    AdsFunnel funnel;
    for (const auto& e : capture.events()) funnel.add(e);
    for (const char* format : {"interstitial", "rewarded", "rewarded_interstitial"}) {
        const FunnelCounts* f = funnel.find("admob", format);
        ASSERT_NE(f, nullptr) << format;
        EXPECT_GT(f->fills, 0) << format;
        EXPECT_GT(f->impressions, 0) << format;
    }
    ASSERT_NE(funnel.find("admob", "banner"), nullptr);
    EXPECT_GT(funnel.find("admob", "banner")->impressions, 0);
    // Every completed rewarded ad paid once, at most.
    const int completions = funnel.find("admob", "rewarded")->completions +
                            funnel.find("admob", "rewarded_interstitial")->completions;
    // An ad may complete without a payment being counted, but payments may not exceed completions:
    // 5 completions allow 5 payments, not 6.
    EXPECT_GE(completions, r.rewardsPaid);
}

}  // namespace
}  // namespace br
