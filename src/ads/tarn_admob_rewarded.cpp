// The ad manager's rewarded formats: the rewarded video (first network, the second behind it) and the
// rewarded interstitial (one unit). Each source pays at its own moment: the first network's video when it
// opens, the rewarded interstitial when it is dismissed, the second network's video when it completes.
#include "ads/logging.h"
#include "ads/tarn_admob_ads_manager.h"

namespace br {
namespace {

using Manager = TarnAdmobAdsManager;

// std::to_string prints six decimals, so 2.5 arrives as "2.500000" and leaves as "2.5", while
// 0.0000001 reads as "0". Zeros are trimmed only behind a point: without that test a text such as
// "100" would shrink to "1".
std::string amountText(double amount) {
    std::string s = std::to_string(amount);
    // "10.000000" reads as "10"
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

// The handlers below call this without a manager, so it and the slot behind NotifyReward() are
// static. Both rewarded formats share that one slot: a new request replaces one still unpaid, and
// an empty slot pays nothing.
void TarnAdmobAdsManager::payReward() {
    // Taken out before the call: one request pays at most once, whatever events follow.
    RewardUserDelegate reward = std::move(NotifyReward());
    // A move need not leave its source empty, so the slot is cleared by hand. It is cleared before
    // the call, so a reward that asks for another ad from inside its own callback keeps the new
    // delegate.
    NotifyReward() = nullptr;
    if (reward) reward();
}

// ---- Rewarded video ----

bool TarnAdmobAdsManager::IsRewardedAdReady() { return rewardBasedVideo && rewardBasedVideo->canShow(); }

// Asks one network for a video: the first while RewardVideo_High_Ecpm() is true, the second when
// that is false and VeltRewarded() is true. Nothing is requested before initialisation, while a
// video is ready or loading, or offline.
void TarnAdmobAdsManager::LoadRewardedVideo() {
    if (!isAdmobInitialized_ || IsRewardedAdReady() || rAdStatus() == AdsLoadingStatus::Loading) return;
    if (!online()) return;
    if (RewardVideo_High_Ecpm()) {
        // Subscribed for as long as this ad may still fail to open: the failedToOpen handler
        // raises the event to bring control back here for the second network. A failed load and
        // the impression, opened and closed handlers take the subscription off again.
        RewardVideo_Velt().add(this, &Manager::LoadRewardedVideo);
        Admob_LogHelper::LogSender(AdmobEvents::LoadRewardedVideo_High_Ecpm);
        AdRequest request;
        rAdStatus() = AdsLoadingStatus::Loading;
        RewardedAd::load(
            ADMOB_ID.RewardedVideo, request,
            [self = Handle<Manager>(this)](std::shared_ptr<RewardedAd> ad, const AdError* error) {
                // The answer can arrive after the manager is gone, so the callback holds a handle
                // and stops when it yields null.
                Manager* m = self.get();
                if (!m) return;
                if (error || !ad) {
                    Logging::Log(error ? "Rewarded ad failed to load an ad with error : " + error->text()
                                       : "Unexpected error: Rewarded load event fired with null ad and "
                                         "null error.");
                    // The request is over: ask again after a pause instead of never.
                    rAdStatus() = AdsLoadingStatus::NotLoaded;
                    RewardVideo_Velt().remove(m, &Manager::LoadRewardedVideo);
                    // The status has to leave Loading before a retry runs, because
                    // LoadRewardedVideo returns at once while it reads Loading.
                    m->scheduleRetry(Retry::RewardedVideo);
                    return;
                }
                Logging::Log("Rewarded ad loaded with response : " + ad->responseInfo());
                m->retrySucceeded(Retry::RewardedVideo);
                m->rewardBasedVideo = ad;
                // The stored ad can now be shown, so its handlers go on in the same step; without
                // them opening it would pay nothing.
                m->attachRewardedHandlers(ad);
            });
    } else if (VeltRewarded()) {
        br::VeltAds::load(ADMOB_ID.Velt_RewardedVideo);
    }
}

// The handlers capture `post` instead of `this`: whatever touches the manager's state is handed to
// it as a function and receives the manager as its argument. Only the log lines run directly in
// the event.
void TarnAdmobAdsManager::attachRewardedHandlers(const std::shared_ptr<RewardedAd>& ad) {
    auto post = poster();
    ad->events.paid = [](const AdValue&) {};
    ad->events.impressionRecorded = [post] {
        Logging::Log("Rewarded ad recorded an impression.");
        post([](Manager& m) {
            // An event that arrives after the switch to the second network is ignored here, as in
            // the three handlers below, so it cannot overwrite the flags and status set by that
            // switch.
            if (!RewardVideo_High_Ecpm()) return;
            RewardVideo_Velt().remove(&m, &Manager::LoadRewardedVideo);
            rAdStatus() = AdsLoadingStatus::Loaded;
            VeltRewarded() = false;
            Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_Loaded_High_Ecpm);
        });
    };
    ad->events.clicked = [] { Logging::Log("Rewarded ad was clicked."); };
    ad->events.opened = [post] {
        Logging::Log("Rewarded ad full screen content opened.");
        post([](Manager& m) {
            if (!RewardVideo_High_Ecpm()) return;
            RewardVideo_Velt().remove(&m, &Manager::LoadRewardedVideo);
            rAdStatus() = AdsLoadingStatus::NotLoaded;
            // Payment hangs on the opening, not on the amount the network reports:
            // ShowRewardedVideo must have stored the delegate by now.
            payReward();
            Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_Displayed_High_Ecpm);
        });
    };
    ad->events.closed = [post] {
        Logging::Log("Rewarded ad full screen content closed.");
        post([](Manager& m) {
            if (!RewardVideo_High_Ecpm()) return;
            RewardVideo_Velt().remove(&m, &Manager::LoadRewardedVideo);
            rAdStatus() = AdsLoadingStatus::NotLoaded;
            Logging::Log("Tarn >> Admob:rad:Closed_H_Ecpm");
            Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_Closed_High_Ecpm);
            // Fetches the next video right after a close. The status is reset first, or the
            // Loading test in LoadRewardedVideo could turn the request away.
            m.LoadRewardedVideo();
        });
    };
    ad->events.failedToOpen = [post](const AdError* error) {
        Logging::Log("Rewarded ad failed to open full screen content with error : " +
                     (error ? error->text() : std::string()));
        post([](Manager&) {
            if (!RewardVideo_High_Ecpm()) return;
            rAdStatus() = AdsLoadingStatus::NoInventory;
            Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_NoInventory_High_Ecpm);
            // The flags must change before the event is raised: raise() leads back into
            // LoadRewardedVideo, which reads them to choose the network and would otherwise ask
            // the first one again.
            RewardVideo_High_Ecpm() = false;
            VeltRewarded() = true;
            RewardVideo_Velt().raise();
        });
    };
}

void TarnAdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    if (RewardVideo_High_Ecpm()) {
        // Stored before show(), since the opened handler pays from this slot.
        NotifyReward() = std::move(_delegate);
        Admob_LogHelper::LogSender(AdmobEvents::ShowRewardedVideo_High_Ecpm);
        if (IsRewardedAdReady()) {
            Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_WillDisplay_High_Ecpm);
            // This callback only logs what was granted; the player's reward comes from payReward
            // in the opened handler.
            rewardBasedVideo->show([](const AdReward& reward) {
                Logging::Log("Rewarded ad granted a reward: " + amountText(reward.amount) + " " +
                             reward.type);
            });
        }
    } else if (VeltRewarded()) {
        NotifyReward() = std::move(_delegate);
        br::VeltAds::show(ADMOB_ID.Velt_RewardedVideo, this);
    }
}

// ---- Rewarded interstitial ----

bool TarnAdmobAdsManager::IsRewardedInterstitialAdReady() {
    // Both parts are needed: closing the ad or failing to open it clears the flag but leaves the
    // pointer set, so the pointer alone would report a used ad as ready.
    return rewardedInterstitialAd && rewardedInterstitialHighECPMLoaded;
}

// Unlike the rewarded video there is no second network to fall back on: a failed load leads to a
// scheduled retry of the same unit.
void TarnAdmobAdsManager::LoadRewardedInterstitial() {
    if (!isAdmobInitialized_ || IsRewardedInterstitialAdReady() ||
        riAdStatus() == AdsLoadingStatus::Loading || !online())
        return;
    Admob_LogHelper::LogSender(AdmobEvents::LoadRewardedInterstitialAd_H_ECPM);
    AdRequest request;
    riAdStatus() = AdsLoadingStatus::Loading;
    RewardedInterstitialAd::load(
        ADMOB_ID.RewardedInt, request,
        [self = Handle<Manager>(this)](std::shared_ptr<RewardedInterstitialAd> ad, const AdError* error) {
            Manager* m = self.get();
            if (!m) return;
            if (error || !ad) {
                Logging::Log(
                    error ? "Rewarded interstitial ad failed to load an ad with error : " + error->text()
                          : "Unexpected error: Rewarded interstitial load event fired with null ad and "
                            "null error.");
                riAdStatus() = AdsLoadingStatus::NotLoaded;
                m->scheduleRetry(Retry::RewardedInterstitial);
                return;
            }
            Logging::Log("Rewarded interstitial ad loaded with response : " + ad->responseInfo());
            m->retrySucceeded(Retry::RewardedInterstitial);
            m->rewardedInterstitialAd = ad;
            m->rewardedInterstitialHighECPMLoaded = true;
            m->attachRewardedInterstitialHandlers(ad);
        });
}

void TarnAdmobAdsManager::attachRewardedInterstitialHandlers(
    const std::shared_ptr<RewardedInterstitialAd>& ad) {
    auto post = poster();
    ad->events.paid = [](const AdValue&) {};
    ad->events.impressionRecorded = [] { Logging::Log("Rewarded interstitial ad recorded an impression."); };
    ad->events.clicked = [] { Logging::Log("Rewarded interstitial ad was clicked."); };
    ad->events.opened = [post] {
        Logging::Log("Rewarded interstitial ad has presented.");
        post([](Manager&) {
            // The ready flag stays set while the ad is on screen, so a load asked for meanwhile
            // returns early until the closed or failedToOpen handler clears the flag.
            riAdStatus() = AdsLoadingStatus::NotLoaded;
            Admob_LogHelper::LogSender(AdmobEvents::RewardedInterstitialAdDisplayed_H_ECPM);
        });
    };
    ad->events.closed = [post] {
        Logging::Log("Rewarded interstitial ad has dismissed presentation.");
        post([](Manager& m) {
            // Flag and status are both reset before the reload at the end, as
            // LoadRewardedInterstitial returns early on either of them. The reward is paid in
            // between, before the next ad is requested.
            m.rewardedInterstitialHighECPMLoaded = false;
            riAdStatus() = AdsLoadingStatus::NotLoaded;
            Admob_LogHelper::LogSender(AdmobEvents::RewardedInterstitialAdClosed_H_ECPM);
            payReward();
            m.LoadRewardedInterstitial();
        });
    };
    ad->events.failedToOpen = [post](const AdError*) {
        post([](Manager& m) {
            riAdStatus() = AdsLoadingStatus::NotLoaded;
            Logging::Log("Admob:riad:FailedToShow:HCPM");
            // An ad that failed to open cannot be shown again: drop it and ask for another, where the
            // same ad would otherwise count as ready for the rest of the run.
            m.rewardedInterstitialHighECPMLoaded = false;
            m.LoadRewardedInterstitial();
        });
    };
}

void TarnAdmobAdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
    NotifyReward() = std::move(_delegate);
    Admob_LogHelper::LogSender(AdmobEvents::ShowRewardedInterstitialAd_H_ECPM);
    if (IsRewardedInterstitialAdReady()) {
        rewardedInterstitialAd->show([self = Handle<Manager>(this)](const AdReward& reward) {
            // Called on the network's thread: the manager only hears of it on the main thread.
            MobileAds::runOnMainThread([self, reward] {
                // The reward is captured by value, because the reference given to the outer
                // callback need not outlive that call. The handle is resolved here, at the moment
                // of use, so a manager destroyed in between is skipped.
                if (Manager* m = self.get()) m->userEarnedRewardCallback(reward);
            });
        });
    }
}

// Leaves the reported amount unused: the closed handler pays through payReward.
void TarnAdmobAdsManager::userEarnedRewardCallback(const AdReward&) {}

}  // namespace br
