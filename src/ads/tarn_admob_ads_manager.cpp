/*
 * Starts both ad networks, takes the interstitial through its waterfall and times the retries of
 * the rewarded formats. Flag pairs in ManagerStatics choose the network for each format: loads and
 * shows read them, while ad events and second-network callbacks flip them. An interstitial that
 * fails to open moves the format to the second network and raises the reload event, which loads
 * there at once. Finishing or failing on the second network moves it back. State is touched on the
 * main thread only, so the ad-event handlers post their changes through poster().
 */
#include "ads/tarn_admob_ads_manager.h"

#include <algorithm>

#include "ads/logging.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/services/application.h"

namespace br {
namespace {

// The starting values select the first network for the interstitial and the rewarded video.
// interstitialHigh and veltAds are switched together as opposites, as are rewardHigh and
// veltRewarded; a change to one needs the matching change to the other.
struct ManagerStatics {
    bool loadedFirst = false;
    bool loadedSecond = false;
    bool loadedMedium = false;
    InterstitialVelt intVelt;
    bool interstitialHigh = true;
    bool veltAds = false;
    SmallFirstBannerLow firstLow;
    bool firstMedium = true;
    bool firstLowTier = false;
    SmallBannr2ndLowEcmp secondLow;
    bool secondMedium = true;
    bool secondLowTier = false;
    MediumBannerLowECPM mediumLow;
    bool mediumMedium = true;
    bool mediumLowTier = false;
    AdsHandler::RewardUserDelegate notifyReward;
    RewardVideoVelt rewardVelt;
    bool rewardHigh = true;
    bool veltRewarded = false;
};
// The state belongs to the current Runtime, not to a manager object, so it outlives a manager that
// is destroyed. The accessors below return references into it, which is why code can assign to a
// call such as VeltAds() = true.
ManagerStatics& statics() { return Runtime::current().local<ManagerStatics>(); }

// Pauses between retries of a failed load: 10 s, doubling, at most 2 minutes.
constexpr double kFirstRetryPause = 10.0;
// Successive failures wait 10, 20, 40, 80 and then 120 s, since doubling 80 would give 160.
constexpr double kLongestRetryPause = 120.0;

}  // namespace

bool& TarnAdmobAdsManager::isSmallBannerLoadedFirst() { return statics().loadedFirst; }
bool& TarnAdmobAdsManager::isSmallBannerLoadedSecond() { return statics().loadedSecond; }
bool& TarnAdmobAdsManager::isMediumBannerLoaded() { return statics().loadedMedium; }
InterstitialVelt& TarnAdmobAdsManager::Int_Velt() { return statics().intVelt; }
bool& TarnAdmobAdsManager::Interstitial_HighEcpm() { return statics().interstitialHigh; }
bool& TarnAdmobAdsManager::VeltAds() { return statics().veltAds; }
SmallFirstBannerLow& TarnAdmobAdsManager::First_Small_Banner_Low_Ecpm() { return statics().firstLow; }
bool& TarnAdmobAdsManager::FirstBanner_Medium_Ecpm() { return statics().firstMedium; }
bool& TarnAdmobAdsManager::FirstBanner_Low_Ecpm() { return statics().firstLowTier; }
SmallBannr2ndLowEcmp& TarnAdmobAdsManager::Second_Small_banner_Low_Ecpm() { return statics().secondLow; }
bool& TarnAdmobAdsManager::SecondBanner_Medium_Ecpm() { return statics().secondMedium; }
bool& TarnAdmobAdsManager::SecondBanner_Low_Ecpm() { return statics().secondLowTier; }
MediumBannerLowECPM& TarnAdmobAdsManager::MediumbannerLowEcpm() { return statics().mediumLow; }
bool& TarnAdmobAdsManager::MediumBanner_Medium_Ecpm() { return statics().mediumMedium; }
bool& TarnAdmobAdsManager::MediumBanner_Low_Ecpm() { return statics().mediumLowTier; }
AdsHandler::RewardUserDelegate& TarnAdmobAdsManager::NotifyReward() { return statics().notifyReward; }
RewardVideoVelt& TarnAdmobAdsManager::RewardVideo_Velt() { return statics().rewardVelt; }
bool& TarnAdmobAdsManager::RewardVideo_High_Ecpm() { return statics().rewardHigh; }
bool& TarnAdmobAdsManager::VeltRewarded() { return statics().veltRewarded; }

// ---- Life cycle and start-up ----

void TarnAdmobAdsManager::awake() {
    Application::setSleepTimeout(SleepTimeout::NeverSleep);
    gameObject()->dontDestroyOnLoad();
    Logs.store(DisableDebugLogs);
    // Has to be settled before start(), which hands ADMOB_ID.VeltId to the second network.
    ADMOB_ID = EnableTestModeAds ? TestAdmob_Ads_ID : AndroidAdmob_Ads_ID;
}

void TarnAdmobAdsManager::start() {
    startAdmob();
    startVelt();
}

// The second network is given this object as a raw pointer, so it must be taken off the listeners
// before it goes. The br:: prefix is needed because the member function VeltAds() hides the
// network's class of the same name.
void TarnAdmobAdsManager::onDestroy() { br::VeltAds::removeListener(this); }

void TarnAdmobAdsManager::startAdmob() {
    Admob_LogHelper::LogSender(AdmobEvents::Initializing);
    // Initialization may finish after this manager is gone; the handle then yields null and the
    // answer is dropped.
    MobileAds::initialize([self = Handle<TarnAdmobAdsManager>(this)](const AdapterStatusMap& adapters) {
        if (TarnAdmobAdsManager* m = self.get()) m->onAdmobInitialized(adapters);
    });
}

void TarnAdmobAdsManager::onAdmobInitialized(const AdapterStatusMap& adapters) {
    for (const auto& [name, status] : adapters) {
        if (status.state != AdapterState::Ready) continue;
        Admob_LogHelper::LogSender(AdmobEvents::Initialized);
        MediationAdapterConsent(name);
    }
}

// Until a ready adapter's name matches here, isAdmobInitialized_ stays false and the
// interstitial's load and show return at once. The flag is set before the start-up requests so
// that they already see an initialized manager.
void TarnAdmobAdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
    if (AdapterClassname.find("ExampleClass") != std::string::npos) {
        isAdmobInitialized_ = true;
        requestAtStartUp();
    }
    if (AdapterClassname.find("MobileAds") != std::string::npos) {
        isAdmobInitialized_ = true;
        requestAtStartUp();
    }
}

// The interstitial is not among these requests; its first load waits for a caller of
// LoadInterstitialAd.
void TarnAdmobAdsManager::requestAtStartUp() {
    Load_SmallBanner1();
    Load_SmallBanner2();
    LoadMediumBanner();
    LoadRewardedInterstitial();
    LoadRewardedVideo();
}

void TarnAdmobAdsManager::startVelt() { br::VeltAds::initialize(ADMOB_ID.VeltId, EnableTestModeAds, this); }

bool TarnAdmobAdsManager::online() {
    return Application::internetReachability() != NetworkReachability::NotReachable;
}

// The returned function holds a handle instead of `this`, and looks it up only when the step runs
// on the main thread. A manager destroyed between the event and the step therefore just loses the
// step. Steps receive the manager as a parameter and need not capture it.
std::function<void(std::function<void(TarnAdmobAdsManager&)>)> TarnAdmobAdsManager::poster() {
    return [self = Handle<TarnAdmobAdsManager>(this)](std::function<void(TarnAdmobAdsManager&)> step) {
        MobileAds::runOnMainThread([self, step = std::move(step)] {
            if (TarnAdmobAdsManager* m = self.get()) step(*m);
        });
    };
}

// ---- Retries of failed loads ----

void TarnAdmobAdsManager::scheduleRetry(Retry format) {
    RetryState& r = retries_[static_cast<int>(format)];
    r.pause = r.pause <= 0.0 ? kFirstRetryPause : std::min(r.pause * 2.0, kLongestRetryPause);
    r.due = Time::unscaledTime() + r.pause;
}

// Clears the pause only, so the next failure starts again at 10 s; a due time already set stays
// pending.
void TarnAdmobAdsManager::retrySucceeded(Retry format) {
    RetryState& r = retries_[static_cast<int>(format)];
    r.pause = 0.0;
}

double TarnAdmobAdsManager::retryIn(Retry format) const {
    const RetryState& r = retries_[static_cast<int>(format)];
    // An overdue retry reports 0, because a negative result means that none is pending. With due
    // at 105, the answer is 5 at time 100 and 0 at time 107.
    return r.due < 0.0 ? -1.0 : std::max(0.0, r.due - Time::unscaledTime());
}

void TarnAdmobAdsManager::update() {
    // Ads keep loading on real time while the game is paused.
    const double now = Time::unscaledTime();
    for (int i = 0; i < static_cast<int>(Retry::Count); ++i) {
        RetryState& r = retries_[i];
        if (r.due < 0.0 || now < r.due) continue;
        // Cleared before the load, which may itself fail and schedule a new time; clearing
        // afterwards would erase that one. Left uncleared, the load would be repeated every frame.
        r.due = -1.0;
        switch (static_cast<Retry>(i)) {
            case Retry::RewardedVideo:
                LoadRewardedVideo();
                break;
            case Retry::RewardedInterstitial:
                LoadRewardedInterstitial();
                break;
            case Retry::Count:
                break;
        }
    }
}

// ---- Interstitial ----

bool TarnAdmobAdsManager::IsInterstitialAdReady() {
    return Interstitial_High_Ecpm && Interstitial_High_Ecpm->canShow();
}

// Runs for outside callers and also as the operation held in Int_Velt. The Loading check keeps a
// second request from starting while one is under way. The offline check comes before any state
// changes, so there is nothing to undo.
void TarnAdmobAdsManager::LoadInterstitialAd() {
    if (!isAdmobInitialized_ || IsInterstitialAdReady() || iAdStatus() == AdsLoadingStatus::Loading) return;
    if (!online()) return;
    if (Interstitial_HighEcpm()) {
        // The entry outlives a successful load on purpose: failedToOpen comes later and needs it
        // there to raise.
        Int_Velt().add(this, &TarnAdmobAdsManager::LoadInterstitialAd);
        Admob_LogHelper::LogSender(AdmobEvents::LoadInterstitial_High_Ecpm);
        AdRequest request;
        // Set before load() so that it cannot overwrite a result the callback has already stored.
        iAdStatus() = AdsLoadingStatus::Loading;
        InterstitialAd::load(
            ADMOB_ID.Intersitial, request,
            [self = Handle<TarnAdmobAdsManager>(this)](std::shared_ptr<InterstitialAd> ad,
                                                       const AdError* error) {
                TarnAdmobAdsManager* m = self.get();
                if (!m) return;
                // A failed load leaves the network flags alone; only a failure to open moves the
                // interstitial to the second network.
                if (error || !ad) {
                    Admob_LogHelper::LogGAEvent(
                        error ? "Interstitial ad failed to load an ad with error : " + error->text()
                              : "Unexpected error: Interstitial load event fired with null ad and "
                                "null error.");
                    // The request is over: the next caller may ask again.
                    iAdStatus() = AdsLoadingStatus::NotLoaded;
                    // ReloadEvent keeps equal entries side by side, so without this each failed
                    // load would leave one more call for the next raise().
                    Int_Velt().remove(m, &TarnAdmobAdsManager::LoadInterstitialAd);
                    return;
                }
                Admob_LogHelper::LogGAEvent("Interstitial ad loaded with response : " + ad->responseInfo());
                m->Interstitial_High_Ecpm = ad;
                m->attachInterstitialHandlers(ad);
            });
    } else if (VeltAds()) {
        Admob_LogHelper::LogGAEvent("Load_Velt_Int");
        // The outcome arrives in OnVeltAdsAdLoaded or OnVeltAdsFailedToLoad, which set the status
        // and the flags.
        br::VeltAds::load(ADMOB_ID.Velt_Interstitial_ID, this);
    }
}

// The handlers capture `post` and never `ad`: a shared pointer to the ad inside its own handlers
// would keep it alive indefinitely.
void TarnAdmobAdsManager::attachInterstitialHandlers(const std::shared_ptr<InterstitialAd>& ad) {
    auto post = poster();
    ad->events.paid = [](const AdValue& v) {
        // The amount is logged in millionths of the currency unit, undivided: 12500 stands for
        // 0.0125.
        Admob_LogHelper::LogGAEvent("Interstitial ad paid " + std::to_string(v.valueMicros) + " " +
                                    v.currencyCode + ".");
    };
    ad->events.impressionRecorded = [post] {
        Admob_LogHelper::LogGAEvent("Interstitial ad recorded an impression.");
        post([](TarnAdmobAdsManager& m) {
            // Tested when the step runs, not when the event fired, so a late event cannot undo a
            // switch to the second network made in between.
            if (!Interstitial_HighEcpm()) return;
            iAdStatus() = AdsLoadingStatus::Loaded;
            Admob_LogHelper::LogSender(AdmobEvents::Interstitial_Loaded_High_Ecpm);
            Int_Velt().remove(&m, &TarnAdmobAdsManager::LoadInterstitialAd);
            Interstitial_HighEcpm() = true;
            VeltAds() = false;
        });
    };
    ad->events.clicked = [] { Admob_LogHelper::LogGAEvent("Interstitial ad was clicked."); };
    ad->events.opened = [post] {
        Admob_LogHelper::LogGAEvent("Interstitial ad full screen content opened.");
        post([](TarnAdmobAdsManager& m) {
            // An opened ad is used up whichever network is selected by now, so the status is reset
            // ahead of the flag check.
            iAdStatus() = AdsLoadingStatus::NotLoaded;
            if (!Interstitial_HighEcpm()) return;
            Admob_LogHelper::LogSender(AdmobEvents::Interstitial_Displayed_High_Ecpm);
            Int_Velt().remove(&m, &TarnAdmobAdsManager::LoadInterstitialAd);
        });
    };
    ad->events.closed = [post] {
        Admob_LogHelper::LogGAEvent("Interstitial ad full screen content closed.");
        post([](TarnAdmobAdsManager& m) {
            Admob_LogHelper::LogSender(AdmobEvents::Interstitial_Closed_High_Ecpm);
            iAdStatus() = AdsLoadingStatus::NotLoaded;
            if (!Interstitial_HighEcpm()) return;
            if (m.Interstitial_High_Ecpm) m.Interstitial_High_Ecpm->destroy();
            Int_Velt().remove(&m, &TarnAdmobAdsManager::LoadInterstitialAd);
            Interstitial_HighEcpm() = true;
            VeltAds() = false;
        });
    };
    // The error may be null; the log line then ends after the colon.
    ad->events.failedToOpen = [post](const AdError* error) {
        Admob_LogHelper::LogGAEvent("Interstitial ad failed to open full screen content with error : " +
                                    (error ? error->text() : std::string()));
        post([](TarnAdmobAdsManager&) {
            if (!Interstitial_HighEcpm()) return;
            iAdStatus() = AdsLoadingStatus::NoInventory;
            Admob_LogHelper::LogSender(AdmobEvents::Interstitial_NoInventory_High_Ecpm);
            // Both flags must change before raise(), which calls LoadInterstitialAd immediately:
            // with these values it takes the second-network branch. The status set above is not
            // Loading, so it does not stop that call.
            Interstitial_HighEcpm() = false;
            VeltAds() = true;
            Int_Velt().raise();
        });
    };
}

// On the first network, a call without a ready ad shows nothing and starts no load; callers must
// request one themselves.
void TarnAdmobAdsManager::ShowInterstitialAd() {
    if (!isAdmobInitialized_) return;
    if (Interstitial_HighEcpm()) {
        if (IsInterstitialAdReady()) {
            Admob_LogHelper::LogSender(AdmobEvents::Interstitial_WillDisplay_High_Ecpm);
            Interstitial_High_Ecpm->show();
        }
    } else if (VeltAds()) {
        Admob_LogHelper::LogGAEvent("velt_interstitial_loaded");
        br::VeltAds::show(ADMOB_ID.Velt_Interstitial_ID, this);
    }
}

// ---- Second network ----

void TarnAdmobAdsManager::OnInitializationComplete() {
    Admob_LogHelper::LogGAEvent("velt_advertisement_initialized_done");
}

void TarnAdmobAdsManager::OnInitializationFailed(VeltInitializationError error, const std::string& message) {
    Log::info(std::string("velt_advertisement_initialization_failed: ") + toString(error) + " - " + message);
}

// Both formats report here and are told apart by unit id; an unknown id changes nothing. Setting
// the flags sends the next show to the second network. The rewarded status is also what
// askForRewardedAd reads to learn that a video from this network is ready.
void TarnAdmobAdsManager::OnVeltAdsAdLoaded(const std::string& adUnitId) {
    Log::info("Enter1");
    if (adUnitId == ADMOB_ID.Velt_Interstitial_ID) {
        iAdStatus() = AdsLoadingStatus::Loaded;
        Interstitial_HighEcpm() = false;
        VeltAds() = true;
    } else if (adUnitId == ADMOB_ID.Velt_RewardedVideo) {
        rAdStatus() = AdsLoadingStatus::Loaded;
        RewardVideo_High_Ecpm() = false;
        VeltRewarded() = true;
    }
}

void TarnAdmobAdsManager::OnVeltAdsFailedToLoad(const std::string& adUnitId, VeltLoadError error,
                                                const std::string& message) {
    Log::info("Error loading Ad Unit: " + adUnitId + " - " + toString(error) + " - " + message);
    // A failed load is not a loaded ad: the format goes back to the first network, which is asked again.
    if (adUnitId == ADMOB_ID.Velt_Interstitial_ID) {
        iAdStatus() = AdsLoadingStatus::NotLoaded;
        Interstitial_HighEcpm() = true;
        VeltAds() = false;
    } else if (adUnitId == ADMOB_ID.Velt_RewardedVideo) {
        rAdStatus() = AdsLoadingStatus::NotLoaded;
        RewardVideo_High_Ecpm() = true;
        VeltRewarded() = false;
        Log::info("Ad_Failed");
        // The retry runs from update() after the pause and finds the flags already back on the
        // first network.
        scheduleRetry(Retry::RewardedVideo);
    }
}

// Both formats return to the first network. The interstitial gets no retry, but its status does
// not block LoadInterstitialAd, which refuses only while Loading.
void TarnAdmobAdsManager::OnVeltAdsShowFailure(const std::string& adUnitId, VeltShowError error,
                                               const std::string& message) {
    Log::info("Error showing Ad Unit " + adUnitId + ": " + toString(error) + " - " + message);
    if (adUnitId == ADMOB_ID.Velt_Interstitial_ID) {
        iAdStatus() = AdsLoadingStatus::Loaded;
        Interstitial_HighEcpm() = true;
        VeltAds() = false;
    } else if (adUnitId == ADMOB_ID.Velt_RewardedVideo) {
        rAdStatus() = AdsLoadingStatus::Loaded;
        RewardVideo_High_Ecpm() = true;
        VeltRewarded() = false;
        // Nothing else would ask the first network for a video again.
        scheduleRetry(Retry::RewardedVideo);
    }
}

// Starting and clicking change no state; the flags wait for completion or failure.
void TarnAdmobAdsManager::OnVeltAdsShowStart(const std::string&) {}
void TarnAdmobAdsManager::OnVeltAdsShowClick(const std::string&) {}

void TarnAdmobAdsManager::OnVeltAdsShowComplete(const std::string& adUnitId,
                                                VeltShowCompletionState showCompletionState) {
    if (adUnitId == ADMOB_ID.Velt_Interstitial_ID) {
        iAdStatus() = AdsLoadingStatus::NotLoaded;
        Interstitial_HighEcpm() = true;
        VeltAds() = false;
        Log::info("Ad_completed");
    } else if (adUnitId == ADMOB_ID.Velt_RewardedVideo) {
        // Only a video watched to its end pays; any other outcome leaves before the reward and
        // before the flags change.
        if (showCompletionState != VeltShowCompletionState::Completed) return;
        Log::info("Velt Ads Rewarded Ad Completed");
        // The flags are reset before payReward(), so whatever the reward sets off already sees the
        // first network selected.
        RewardVideo_High_Ecpm() = true;
        VeltRewarded() = false;
        payReward();
        Log::info("Ad_completed");
        // Asks for the next video right away. When it arrives, OnVeltAdsAdLoaded turns the flags
        // to the second network again.
        br::VeltAds::load(ADMOB_ID.Velt_RewardedVideo, this);
    }
}

}  // namespace br
