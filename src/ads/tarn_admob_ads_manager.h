#pragma once
// The ad manager: one persistent component that starts both ad networks and keeps an ad of every format
// loaded from its waterfall (the interstitial and the rewarded video fall back to the second network when
// an ad fails to open; each banner slot falls from its medium tier to its low tier when a load fails; the
// rewarded interstitial has one unit). Every step goes to the switchable ad log and, where named, to
// analytics.
//
// Threads: ad-object events arrive on the network's thread; their handlers log there and hand every
// change of state to the main thread (MobileAds::runOnMainThread). Load callbacks and second-network
// callbacks arrive on the main thread.

#include <atomic>
#include <memory>
#include <string>

#include "ads/ads_handler.h"
#include "ads/reload_event.h"
#include "ads/tarn_admob_id.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/velt_ads.h"

namespace br {

class TarnAdmobAdsManager;

// The reload events, one per waterfall step that can fail over.
using InterstitialVelt = ReloadEvent<TarnAdmobAdsManager>;
using SmallFirstBannerLow = ReloadEvent<TarnAdmobAdsManager>;
using SmallBannr2ndLowEcmp = ReloadEvent<TarnAdmobAdsManager>;
using MediumBannerLowECPM = ReloadEvent<TarnAdmobAdsManager>;
using RewardVideoVelt = ReloadEvent<TarnAdmobAdsManager>;

class TarnAdmobAdsManager : public AdsHandler,
                            public VeltInitializationListener,
                            public VeltLoadListener,
                            public VeltShowListener {
  public:
    /// Positions of the first and second small banners.
    AdPosition banner1 = AdPosition::BottomLeft;
    AdPosition banner2 = AdPosition::BottomRight;
    TarnADMobID AndroidAdmob_Ads_ID;
    TarnADMobID IosAndroid_Ads_ID;  // a second platform's identifiers; never selected
    TarnADMobID TestAdmob_Ads_ID;
    /// The active record, chosen when the manager is created.
    TarnADMobID ADMOB_ID;

    /// Ad log switch: true means the ad subsystem's diagnostic lines are not written. Read from any thread.
    static inline std::atomic<bool> Logs{false};

    // Process-wide flags and reload events (reset by a fresh runtime).
    static bool& isSmallBannerLoadedFirst();
    static bool& isSmallBannerLoadedSecond();
    static bool& isMediumBannerLoaded();
    static InterstitialVelt& Int_Velt();
    static bool& Interstitial_HighEcpm();
    static bool& VeltAds();
    static SmallFirstBannerLow& First_Small_Banner_Low_Ecpm();
    static bool& FirstBanner_Medium_Ecpm();
    static bool& FirstBanner_Low_Ecpm();
    static SmallBannr2ndLowEcmp& Second_Small_banner_Low_Ecpm();
    static bool& SecondBanner_Medium_Ecpm();
    static bool& SecondBanner_Low_Ecpm();
    static MediumBannerLowECPM& MediumbannerLowEcpm();
    static bool& MediumBanner_Medium_Ecpm();
    static bool& MediumBanner_Low_Ecpm();
    static RewardUserDelegate& NotifyReward();
    static RewardVideoVelt& RewardVideo_Velt();
    static bool& RewardVideo_High_Ecpm();
    static bool& VeltRewarded();

    // Ads held by this manager.
    std::shared_ptr<InterstitialAd> Interstitial_High_Ecpm;
    std::shared_ptr<BannerView> SmallBanner_L_Low_ECPM, SmallBanner_L_Medium_Ecpm;
    std::shared_ptr<BannerView> SmallBanner_R_Low_ECPM, SmallBanner_R_Medium_Ecpm;
    std::shared_ptr<BannerView> MediumBannerMediumEcpm, MediumBannerLowEcpm;
    std::shared_ptr<RewardedAd> rewardBasedVideo;
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAd;
    bool rewardedInterstitialHighECPMLoaded = false;

    bool isAdmobInitialized() const { return isAdmobInitialized_; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// Adapter check of the start-up: a name with "ExampleClass" or "MobileAds" in it readies the manager.
    void MediationAdapterConsent(const std::string& AdapterClassname);

    // Interstitial.
    bool IsInterstitialAdReady() override;
    void ShowInterstitialAd() override;
    void LoadInterstitialAd() override;
    // First small banner.
    bool IsSmallFirstBannerReady() override;
    void Load_SmallBanner1() override;
    void Show_SmallBanner1() override;
    void Hide_SmallBanner1Event() override;
    // Second small banner.
    bool IsSecondBannerReady() override;
    void Load_SmallBanner2() override;
    void Show_SmallBanner2() override;
    void Hide_SmallBanner2Event() override;
    // Medium rectangle.
    bool IsMediumBannerReady() override;
    void LoadMediumBanner() override;
    void ShowMediumBanner(AdPosition pos) override;
    void HideMediumBannerEvent() override;
    // Rewarded formats.
    bool IsRewardedAdReady() override;
    void LoadRewardedVideo() override;
    void ShowRewardedVideo(RewardUserDelegate _delegate) override;
    void LoadRewardedInterstitial() override;
    void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) override;
    bool IsRewardedInterstitialAdReady() override;
    /// Earned-reward notification of the rewarded interstitial; pays nothing (the dismissal pays).
    void userEarnedRewardCallback(const AdReward& reward);

    /// Same as Show_SmallBanner1.
    void ShowBanner();

    // Second network.
    void OnInitializationComplete() override;
    void OnInitializationFailed(VeltInitializationError error, const std::string& message) override;
    void OnVeltAdsAdLoaded(const std::string& adUnitId) override;
    void OnVeltAdsFailedToLoad(const std::string& adUnitId, VeltLoadError error,
                               const std::string& message) override;
    void OnVeltAdsShowFailure(const std::string& adUnitId, VeltShowError error,
                              const std::string& message) override;
    void OnVeltAdsShowStart(const std::string& adUnitId) override;
    void OnVeltAdsShowClick(const std::string& adUnitId) override;
    void OnVeltAdsShowComplete(const std::string& adUnitId,
                               VeltShowCompletionState showCompletionState) override;

    /// Formats whose loads are asked again after a failure, with a growing pause (the interstitial
    /// waterfall has no retry: its next caller asks again).
    enum class Retry { RewardedVideo, RewardedInterstitial, Count };
    /// Seconds (real time) until the pending retry of a format; negative when none is pending.
    double retryIn(Retry format) const;

  private:
    void startAdmob();
    void startVelt();
    void onAdmobInitialized(const AdapterStatusMap& adapters);
    void requestAtStartUp();
    static bool online();
    /// A function that hands a step to the main thread, to run while this manager lives. Callable from
    /// any thread.
    std::function<void(std::function<void(TarnAdmobAdsManager&)>)> poster();
    void scheduleRetry(Retry format);
    void retrySucceeded(Retry format);

    // Interstitial steps.
    void attachInterstitialHandlers(const std::shared_ptr<InterstitialAd>& ad);
    // Banner steps.
    void attachFirstBannerHandlers(const std::shared_ptr<BannerView>& view, bool medium);
    void attachSecondBannerHandlers(const std::shared_ptr<BannerView>& view, bool medium);
    void attachMediumBannerHandlers(const std::shared_ptr<BannerView>& view, bool medium);
    /// The second small banner's view that would show now (the active tier's), or null.
    BannerView* secondBannerView() const;
    /// Whether a shown medium rectangle covers part of where `view` is drawn on this screen.
    bool mediumBannerCovers(const BannerView& view) const;
    // Rewarded steps.
    void attachRewardedHandlers(const std::shared_ptr<RewardedAd>& ad);
    void attachRewardedInterstitialHandlers(const std::shared_ptr<RewardedInterstitialAd>& ad);
    static void payReward();

    bool isAdmobInitialized_ = false;
    /// The second small banner stepped aside while a medium rectangle covers its place; it comes back
    /// when the medium rectangle is hidden.
    bool secondBannerAside_ = false;
    struct RetryState {
        double due = -1.0;
        double pause = 0.0;
    };
    RetryState retries_[static_cast<int>(Retry::Count)];
};

}  // namespace br
