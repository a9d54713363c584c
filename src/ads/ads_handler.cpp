/*
 * Keeps one load status for each of six ad formats and routes the game's requests to the concrete
 * manager's virtual methods. The status accessors return references into a single struct held by
 * the current runtime, so a value written through one is what later readers get. ShowInt does not
 * ask for an ad itself: it prepares LoadingAds and activates the overlay, and the timed sequence
 * there makes the request.
 */
#include "ads/ads_handler.h"

#include "ads/loading_ads.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {
namespace {
struct AdStatusSlots {
    AdsLoadingStatus rewarded = AdsLoadingStatus::NotLoaded;
    AdsLoadingStatus rewardedInterstitial = AdsLoadingStatus::NotLoaded;
    AdsLoadingStatus interstitial = AdsLoadingStatus::NotLoaded;
    AdsLoadingStatus smallBanner = AdsLoadingStatus::NotLoaded;
    AdsLoadingStatus small2ndBanner = AdsLoadingStatus::NotLoaded;
    AdsLoadingStatus mediumBanner = AdsLoadingStatus::NotLoaded;
};
AdStatusSlots& slots() { return Runtime::current().local<AdStatusSlots>(); }
}  // namespace

AdsLoadingStatus& AdsHandler::rAdStatus() { return slots().rewarded; }
AdsLoadingStatus& AdsHandler::riAdStatus() { return slots().rewardedInterstitial; }
AdsLoadingStatus& AdsHandler::iAdStatus() { return slots().interstitial; }
AdsLoadingStatus& AdsHandler::smallBannerStatus() { return slots().smallBanner; }
AdsLoadingStatus& AdsHandler::small2ndBannerStatus() { return slots().small2ndBanner; }
AdsLoadingStatus& AdsHandler::mediumBannerStatus() { return slots().mediumBanner; }

void AdsHandler::ShowRewardedAdsBoth(RewardUserDelegate _delegate) {
    // The turn passes after the call whether or not an ad appeared: three calls ask for video,
    // rewarded interstitial, video.
    if (a == 0) {
        ShowRewardedVideo(std::move(_delegate));
        a = 1;
    } else if (a == 1) {
        ShowRewardedInterstitialAd(std::move(_delegate));
        a = 0;
    }
}

void AdsHandler::ShowInt(AfterLoading afterLoading, bool IsTimeScaled) {
    GameObject* overlay = Loading.get();
    LoadingAds* loading = overlay ? overlay->getComponent<LoadingAds>() : nullptr;
    // On this path afterLoading is neither stored nor run.
    if (!loading) {
        Log::error("AdsHandler::ShowInt: the Loading overlay with its LoadingAds is missing from the scene");
        return;
    }
    // The flag and the callback are set before setActive, because activation starts the sequence
    // that reads them.
    loading->IsTimeScaled = IsTimeScaled;
    LoadingAds::Notify() = std::move(afterLoading);
    overlay->setActive(true);
}

void AdsHandler::ShowRewardVideo() { ShowRewardedAdsBoth(callback(this, &AdsHandler::GiveReward)); }

void AdsHandler::GiveReward() { Log::info("RewardGiven"); }

AdsHandler* findAdsHandler() { return findObjectOfType<AdsHandler>(); }

}  // namespace br
