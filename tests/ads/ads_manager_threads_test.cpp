// Ad events arrive on worker threads while the game runs; the manager changes state only on the main
// thread. Run under ThreadSanitizer by ./tool threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/ads_world.h"

namespace br {
namespace {

using Manager = TarnAdmobAdsManager;

class AdsManagerThreads : public test::AdsWorld {};

TEST_F(AdsManagerThreads, EventsFromAWorkerChangeStateOnlyInTheFrame) {
    readyManager();
    std::vector<std::shared_ptr<BannerView>> views = net->banners;
    auto video = fill<RewardedAd>("rv");
    int paid = 0;
    ads->ShowRewardedVideo([&] { ++paid; });

    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            for (auto& v : views) v->deliver(AdEvent::Loaded);
            video->deliver(AdEvent::Impression);
            video->deliver(AdEvent::Opened);
        }
        done = true;
    });
    // The main thread keeps running frames and reading the state the handlers must not touch.
    int frames_run = 0;
    while (!done.load() || frames_run < 2) {
        frames(1);
        ++frames_run;
        (void)ads->IsSmallFirstBannerReady();
        (void)AdsHandler::rAdStatus();
    }
    worker.join();
    frames(1);
    EXPECT_TRUE(ads->IsSmallFirstBannerReady());
    EXPECT_TRUE(ads->IsSecondBannerReady());
    EXPECT_TRUE(ads->IsMediumBannerReady());
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(AdsHandler::rAdStatus(), AdsLoadingStatus::NotLoaded);
}

TEST_F(AdsManagerThreads, ReloadEventsTakeAddsAndRemovesFromAnyThread) {
    readyManager();
    RewardVideoVelt event;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) event.add(ads, &Manager::LoadRewardedVideo);
            for (int i = 0; i < 50; ++i) event.remove(ads, &Manager::LoadRewardedVideo);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(event.size(), 200u);
}

}  // namespace
}  // namespace br
