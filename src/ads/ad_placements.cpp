/*
 * Turns scene starts, panel opening and closing, and button presses into calls on the ad manager.
 * Ad calls go through withAds, so no component holds a pointer to the manager and a request made
 * while none exists is dropped. The scene components load an interstitial and ask for small
 * banners at start, then schedule another load after each show. The panel components trade small
 * banner 1 against the medium banner. No record of what is on screen is kept here, so hides are
 * sent without checking that the banner was shown.
 */
#include "ads/ad_placements.h"

#include "ads/ads_handler.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/services/application.h"

namespace br {
namespace {

constexpr float kReloadDelay = 0.5f;
constexpr float kModeSelectionBannerDelay = 0.3f;

// The manager is looked up on every call and not remembered, so two calls in a row each find or
// miss it on their own.
template <class Fn>
void withAds(Fn fn) {
    if (AdsHandler* ads = findAdsHandler()) fn(*ads);
}

}  // namespace

// The range test has to come before the empty test, because pages[index] does no bounds check; an
// index of 5 is refused without touching the array.
void CrossPromoPages::open(size_t index) const {
    if (index < pages.size() && !pages[index].empty()) Application::openURL(pages[index]);
}

// --- AdsCalling -------------------------------------------------------------------------------------

void AdsCalling::start() {
    LoadInterstitial();
    ShowSmartBanners();
}

void AdsCalling::LoadInterstitial() {
    withAds([](AdsHandler& a) { a.LoadInterstitialAd(); });
}

void AdsCalling::ShowSmartBanners() {
    if (!IsBigBannerActive) withAds([](AdsHandler& a) { a.Show_SmallBanner1(); });
    withAds([](AdsHandler& a) { a.Show_SmallBanner2(); });
}

void AdsCalling::ShowInterstitial() {
    withAds([](AdsHandler& a) { a.ShowInterstitialAd(); });
    // Scheduled even when no manager took the show call; the load looks the manager up again once
    // the delay has passed.
    invoke(
        "LoadInterstitial", [this] { LoadInterstitial(); }, kReloadDelay);
}

void AdsCalling::CrossPromoA() { crossPromo.open(0); }
void AdsCalling::CrossPromoB() { crossPromo.open(1); }

// --- ShowIntersialad --------------------------------------------------------------------------------

void ShowIntersialad::start() {
    LoadInterstitial();
    if (!isMode) ShowSmartBanners1();
    ShowSmartBanners2();
}

void ShowIntersialad::LoadInterstitial() {
    withAds([](AdsHandler& a) { a.LoadInterstitialAd(); });
}
void ShowIntersialad::ShowSmartBanners1() {
    withAds([](AdsHandler& a) { a.Show_SmallBanner1(); });
}
void ShowIntersialad::ShowSmartBanners2() {
    withAds([](AdsHandler& a) { a.Show_SmallBanner2(); });
}
void ShowIntersialad::HideSmartBanners1() {
    withAds([](AdsHandler& a) { a.Hide_SmallBanner1Event(); });
}

void ShowIntersialad::ShowInterstitial() {
    withAds([](AdsHandler& a) { a.ShowInterstitialAd(); });
    invoke(
        "LoadInterstitial", [this] { LoadInterstitial(); }, kReloadDelay);
}

void ShowIntersialad::ShowbigBanner() {
    withAds([](AdsHandler& a) { a.ShowMediumBanner(AdPosition::BottomLeft); });
    HideSmartBanners1();
}

void ShowIntersialad::hidebigBanner() {
    withAds([](AdsHandler& a) { a.HideMediumBannerEvent(); });
}

void ShowIntersialad::CrossPromoC() { crossPromo.open(2); }
void ShowIntersialad::CrossPromoD() { crossPromo.open(3); }
// E leads to the same title as A.
void ShowIntersialad::CrossPromoE() { crossPromo.open(4); }

// --- Banner swaps on panels ---------------------------------------------------------------------------

void Showbigbanner::onEnable() {
    if (IsModeSelection) {
        // The call is filed under a name, and onDisable cancels it by the same string, so the two
        // must stay equal.
        invoke(
            "ShowBigBanner", [this] { ShowBigBanner(); }, kModeSelectionBannerDelay);
        return;
    }
    withAds([](AdsHandler& a) { a.ShowMediumBanner(AdPosition::BottomLeft); });
    withAds([](AdsHandler& a) { a.Hide_SmallBanner1Event(); });
}

void Showbigbanner::ShowBigBanner() {
    withAds([](AdsHandler& a) { a.Hide_SmallBanner1Event(); });
    withAds([](AdsHandler& a) { a.ShowMediumBanner(AdPosition::BottomLeft); });
}

void Showbigbanner::onDisable() {
    // A panel closed within the delay must not bring the medium banner back after it has gone.
    cancelInvoke("ShowBigBanner");
    // Sent even when the panel closes before its delayed call ran, say 0.1 s into the 0.3 s; small
    // banner 1 is then asked for although this panel had not hidden it.
    withAds([](AdsHandler& a) { a.HideMediumBannerEvent(); });
    withAds([](AdsHandler& a) { a.Show_SmallBanner1(); });
}

void ShowbigbannerGamePlay::onEnable() {
    withAds([](AdsHandler& a) { a.ShowMediumBanner(AdPosition::BottomLeft); });
    withAds([](AdsHandler& a) { a.Hide_SmallBanner1Event(); });
}

// This component has no onDisable, so closing the panel does not swap the banners back; only this
// call does.
void ShowbigbannerGamePlay::HideBigBanner() {
    withAds([](AdsHandler& a) { a.HideMediumBannerEvent(); });
    withAds([](AdsHandler& a) { a.Show_SmallBanner1(); });
}

void ShowingBigBanner::onEnable() {
    withAds([](AdsHandler& a) { a.ShowMediumBanner(AdPosition::BottomLeft); });
    withAds([](AdsHandler& a) { a.Hide_SmallBanner1Event(); });
}

void ShowingBigBanner::onDisable() {
    withAds([](AdsHandler& a) { a.HideMediumBannerEvent(); });
    withAds([](AdsHandler& a) { a.Show_SmallBanner1(); });
}

// --- EnableAdsCall ------------------------------------------------------------------------------------

void EnableAdsCall::start() {
    invoke(
        "EnableAds", [] { Log::info("EnableAdsCall: nothing on this object answers \"EnableAds\""); }, time);
}

}  // namespace br
