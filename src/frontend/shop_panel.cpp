/*
 * Sells the shop's packs for rewarded videos: buyPack() checks the tile and asks for the ad, and
 * payPack() adds the amount to the saved balance when the reward arrives.
 */
#include "frontend/shop_panel.h"

#include <climits>

#include "ads/ads_handler.h"
#include "ads/rewarded_ask.h"
#include "platform/core/runtime.h"
#include "platform/ui/widgets.h"
#include "progress/save_data.h"

namespace br {

std::vector<ShopPack> ShopPanel::defaultPacks() {
    // Each entry reads gems, amount, byVideo, so the first is 250 coins for a video. The order
    // decides which index a tile passes.
    return {{false, 250, true}, {true, 5, true}, {false, 5000, false}, {true, 100, false}};
}

void ShopPanel::buyPack(int index) {
    auto say = [this](const std::string& line) {
        if (Text* t = statusText.get()) t->setText(line);
    };
    if (index < 0 || static_cast<size_t>(index) >= packs.size() ||
        !packs[static_cast<size_t>(index)].byVideo) {
        say("Not available: there is no real money in this game");
        return;
    }
    AdsHandler* ads = findAdsHandler();
    if (!ads) {
        say("No video right now, try again later");
        return;
    }
    // Copied, because packs may be gone with the panel when the video ends.
    const ShopPack pack = packs[static_cast<size_t>(index)];
    // The pack is paid once the video ends, even if the menu has been left meanwhile.
    say(askForRewardedAd(*ads, [pack] { payPack(pack); }) ? "Watch the video to the end to get the pack"
                                                          : kNoVideoMessage);
}

void ShopPanel::payPack(const ShopPack& pack) {
    // Rejecting amounts below 1 also keeps the subtraction in the limit test from overflowing.
    if (!Runtime::currentOrNull() || pack.amount <= 0) return;
    SaveData& save = SaveData::Instance();
    const int32_t have = pack.gems ? save.Gems() : save.Coins();
    const int32_t after = have > INT32_MAX - pack.amount ? INT32_MAX : have + pack.amount;
    if (pack.gems)
        save.setGems(after);
    else
        save.setCoins(after);
}

}  // namespace br
