// The main menu's shop: video packs are paid through the ad manager's rewarded video, the others only
// say they are not available, and a late reward still reaches the balance.
#include "frontend/shop_panel.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/widgets.h"
#include "progress/save_data.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

// The ad recorder sits on an object of its own, so a test can destroy the panel and still hold a
// live ad manager.
class Shop : public test::World {
  protected:
    Shop() {
        GameObject* g = GameObject::create("Ads");
        g->dontDestroyOnLoad();
        ads = g->addComponent<test::RecordingAds>();
        GameObject* panel = GameObject::create("Shop");
        shop = panel->addComponent<ShopPanel>();
        // Pack 0 pays 250 coins and pack 1 pays 5 gems, each for a video. Pack 2 has its last flag
        // false and must be refused.
        shop->packs = {{false, 250, true}, {true, 5, true}, {false, 5000, false}};
        shop->statusText = GameObject::create("ShopStatus", panel)->addComponent<Text>();
        frames(1);
    }
    test::RecordingAds* ads = nullptr;
    ShopPanel* shop = nullptr;
};

TEST_F(Shop, VideoPacksPayTheirCurrencyAndOthersAreNotAvailable) {
    SaveData::Instance().setCoins(10);
    shop->buyPack(0);
    shop->buyPack(1);
    EXPECT_EQ(SaveData::Instance().Coins(), 260);
    EXPECT_EQ(SaveData::Instance().Gems(), 5);
    // The sum of both ad calls is compared, so the test does not depend on which kind of ad a pack
    // asks for.
    const int videos = ads->count("ShowRewardedVideo") + ads->count("ShowRewardedInterstitialAd");
    EXPECT_EQ(videos, 2);

    // Index 2 is a real pack without a video, -1 lies before the list, 3 is one past its end and
    // 99 far outside. All must end in the same message.
    for (int index : {2, -1, 3, 99}) {
        SCOPED_TRACE(index);
        shop->buyPack(index);
        EXPECT_EQ(shop->statusText->text(), "Not available: there is no real money in this game");
    }
    EXPECT_EQ(ads->count("ShowRewardedVideo") + ads->count("ShowRewardedInterstitialAd"), videos);
    EXPECT_EQ(SaveData::Instance().Coins(), 260);
}

TEST_F(Shop, AVideoThatPaysAfterTheMenuIsGoneStillPaysAndTheBalanceStopsAtTheTop) {
    // The recorder now keeps the reward as a callable, which the test runs by hand once the panel
    // is gone.
    ads->rewardAtOnce = false;
    shop->buyPack(0);
    ASSERT_TRUE(ads->pendingReward);
    destroy(shop->gameObject());
    frames(1);
    // Only 100 coins fit below the limit, so adding 250 would overflow by 150. The balance must
    // stop at INT32_MAX instead of wrapping to a negative number.
    SaveData::Instance().setCoins(INT32_MAX - 100);
    ads->pendingReward();
    EXPECT_EQ(SaveData::Instance().Coins(), INT32_MAX);
}

}  // namespace
}  // namespace br
