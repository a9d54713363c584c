/*
 * Forwards each test button to the ad manager, looked up anew at every press, so a press without a
 * manager does nothing. Rewarded ads go through askForRewardedAd, which calls rewardDone only by
 * way of the ad manager.
 */
#include "ads/show_ad.h"

#include "ads/ads_handler.h"
#include "ads/rewarded_ask.h"
#include "platform/core/game_object.h"

namespace br {

void showAD::showBanner() {
    if (AdsHandler* ads = findAdsHandler()) {
        ads->Show_SmallBanner1();
        ads->Show_SmallBanner2();
    }
}

void showAD::loadInter() {
    if (AdsHandler* ads = findAdsHandler()) ads->LoadInterstitialAd();
}

void showAD::showInt() {
    if (AdsHandler* ads = findAdsHandler()) ads->ShowInterstitialAd();
}

void showAD::showReward() {
    if (AdsHandler* ads = findAdsHandler())
        askForRewardedAd(*ads, AdsHandler::callback(this, &showAD::rewardDone));
}

// An empty `reward` handle is allowed; the payout then shows nothing.
void showAD::rewardDone() {
    if (GameObject* g = reward.get()) g->setActive(true);
}

void showAD::bigBanner() {
    if (AdsHandler* ads = findAdsHandler()) ads->ShowMediumBanner(AdPosition::Center);
}

}  // namespace br
