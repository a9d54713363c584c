#pragma once
// The interface through which the game asks for ads. Callers never keep a reference to the ad manager:
// each call finds the first AdsHandler in the loaded scenes (findAdsHandler) and is skipped when there
// is none, so a game without ads simply runs without them.

#include <functional>

#include "ads/ads_loading_status.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class GameObject;

class AdsHandler : public Component {
  public:
    /// Reward callback of a rewarded ad; called at most once per ad shown.
    using RewardUserDelegate = std::function<void()>;
    /// Called after an interstitial shown behind the loading overlay.
    using AfterLoading = std::function<void()>;

    /// A callback that calls `op` on `target` only while `target` is alive: an ad may end after the
    /// scene of the screen that asked for it has been replaced.
    template <class T>
    static std::function<void()> callback(T* target, void (T::*op)()) {
        Handle<T> h(target);
        return [h, op] {
            if (T* t = h.get()) (t->*op)();
        };
    }

    // Load status of each format, shared by the whole run (a fresh runtime starts at NotLoaded).
    static AdsLoadingStatus& rAdStatus();
    static AdsLoadingStatus& riAdStatus();
    static AdsLoadingStatus& iAdStatus();
    static AdsLoadingStatus& smallBannerStatus();
    static AdsLoadingStatus& small2ndBannerStatus();
    static AdsLoadingStatus& mediumBannerStatus();

    /// Use the test identifiers and the second network's test mode.
    bool EnableTestModeAds = false;
    /// Copied into the ad log switch when the manager is created.
    bool DisableDebugLogs = true;
    /// Loading overlay shown while an interstitial is requested.
    Handle<GameObject> Loading;

    // Interstitial.
    virtual bool IsInterstitialAdReady() = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void LoadInterstitialAd() = 0;
    // First small banner.
    virtual bool IsSmallFirstBannerReady() = 0;
    virtual void Load_SmallBanner1() = 0;
    virtual void Show_SmallBanner1() = 0;
    virtual void Hide_SmallBanner1Event() = 0;
    // Second small banner.
    virtual bool IsSecondBannerReady() = 0;
    virtual void Load_SmallBanner2() = 0;
    virtual void Show_SmallBanner2() = 0;
    virtual void Hide_SmallBanner2Event() = 0;
    // Medium-rectangle banner.
    virtual bool IsMediumBannerReady() = 0;
    virtual void LoadMediumBanner() = 0;
    virtual void ShowMediumBanner(AdPosition pos) = 0;
    virtual void HideMediumBannerEvent() = 0;
    // Rewarded video and rewarded interstitial; `_delegate` is the reward callback.
    virtual bool IsRewardedAdReady() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo(RewardUserDelegate _delegate) = 0;
    virtual void LoadRewardedInterstitial() = 0;
    virtual void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) = 0;
    virtual bool IsRewardedInterstitialAdReady() = 0;

    /// Asks for a rewarded video and a rewarded interstitial in turn, starting with the video,
    /// whether or not the chosen format has an ad ready.
    void ShowRewardedAdsBoth(RewardUserDelegate _delegate);
    /// Opens the loading overlay `Loading`, which asks for an interstitial 0.2 s later and then calls
    /// `afterLoading`; `IsTimeScaled` closes the overlay together with the callback instead of 0.1 s later.
    void ShowInt(AfterLoading afterLoading, bool IsTimeScaled);
    /// A rewarded ad whose reward is GiveReward.
    void ShowRewardVideo();
    /// Writes "RewardGiven" to the log.
    void GiveReward();
    /// Which rewarded format ShowRewardedAdsBoth asks for next: 0 the video, 1 the rewarded interstitial.
    int nextRewardedFormat() const { return a; }

  private:
    // Which rewarded format ShowRewardedAdsBoth asks for next: 0 video, 1 rewarded interstitial.
    int a = 0;
};

/// The first AdsHandler on an active object of the loaded scenes, or null. Look it up for every call:
/// the manager may appear or go away with a scene load.
AdsHandler* findAdsHandler();

}  // namespace br
