/*
 * Runs the interstitial sequence behind the overlay as a chain of delayed calls in which each step
 * schedules the next. Activating the overlay starts it, and the callback is read from storage
 * shared by the run, not from the component.
 */
#include "ads/loading_ads.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

namespace br {
namespace {
struct LoadingAdsStatics {
    AdsHandler::AfterLoading notify;
};
}  // namespace

AdsHandler::AfterLoading& LoadingAds::Notify() {
    return Runtime::current().local<LoadingAdsStatics>().notify;
}

void LoadingAds::onEnable() {
    invoke(
        "ShowInt", [this] { ShowInt(); }, 0.2f);
}

void LoadingAds::ShowInt() {
    if (AdsHandler* h = handler.get()) h->ShowInterstitialAd();
    // Scheduled even without a handler, so the caller is still called back.
    invoke(
        "ShowNextScreen", [this] { ShowNextScreen(); }, 0.1f);
}

void LoadingAds::ShowNextScreen() {
    if (IsTimeScaled) {
        gameObject()->setActive(false);
    } else {
        invoke(
            "DisableLoading", [this] { DisableLoading(); }, 0.1f);
    }
    // A copy: the callback may start another ShowInt, which replaces Notify.
    if (AdsHandler::AfterLoading notify = Notify()) notify();
}

void LoadingAds::DisableLoading() { gameObject()->setActive(false); }

}  // namespace br
