/*
 * Keeps an app-open ad ready and decides when it appears. LoadAd stores the ad with its load time,
 * and update() polls for the two automatic occasions: the first load of a run and a return from
 * the background. ShowAdIfAvailable attaches the event handlers before showing, and the closed and
 * failed events come back through the main thread to drop the ad and load another. Callbacks hold
 * a Handle instead of a bare pointer, so one that arrives after the component is gone does
 * nothing.
 */
#include "ads/app_open_manager.h"

#include "ads/gdpr_tarn_manager.h"
#include "platform/ads/consent_panel.h"
#include "platform/ads/mobile_ads.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"

namespace br {
namespace {

struct AppOpenSlot {
    Handle<appOpenManager> manager;
};

}  // namespace

appOpenManager* appOpenManager::instance() { return Runtime::current().local<AppOpenSlot>().manager.get(); }

double appOpenManager::now() const {
    if (clock) return clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The limit is exclusive: an ad loaded at second 1000 is available up to, but not at, second
// 15400.
bool appOpenManager::IsAdAvailable() const { return ad_ && now() - loadTime_ < kAvailableSeconds; }

void appOpenManager::start() {
    AppOpenSlot& slot = Runtime::current().local<AppOpenSlot>();
    if (!slot.manager) {
        slot.manager = this;
    } else if (slot.manager.get() != this) {
        destroy(gameObject());
    }
    gameObject()->dontDestroyOnLoad();
    if (TestAds) Admob_App_Open = kSampleAppOpenUnit;
    // Starting values for update(): returns counted before this point trigger no ad, and
    // startScene_ marks the first screen.
    foregroundReturnsSeen_ = Application::foregroundReturns();
    startScene_ = Runtime::current().scenes().activeScene().buildIndex();
    LoadAd();
}

// An open panel blocks in every case. With a status other than NotRequired or Obtained, the
// question still counts as settled when no GDPR_TarnManager is found, so a game without that flow
// does not wait forever.
bool appOpenManager::consentSettled() const {
    if (ConsentPanel::current()) return false;
    const ConsentStatus status = ConsentInformation::consentStatus();
    return status == ConsentStatus::NotRequired || status == ConsentStatus::Obtained ||
           !findObjectOfType<GDPR_TarnManager>();
}

void appOpenManager::update() {
    // The start's ad shows on the first screen only, never over a question the player is answering.
    if (firstShowPending_) {
        if (Runtime::current().scenes().activeScene().buildIndex() != startScene_) {
            // Leaving the first screen cancels the start's ad for good, since firstLoadHandled_
            // stops later loads from setting the flag again.
            firstShowPending_ = false;
        } else if (consentSettled()) {
            firstShowPending_ = false;
            ShowAdIfAvailable();
        }
    }
    const int returns = Application::foregroundReturns();
    if (returns == foregroundReturnsSeen_) return;
    // Recorded before the time check, so a short absence is used up: a return after 30 seconds
    // shows nothing and is not looked at again.
    foregroundReturnsSeen_ = returns;
    if (Application::lastSecondsAway() >= kForegroundAwaySeconds) showAppOpen();
}

void appOpenManager::LoadAd() {
    Log::info("load");
    Handle<appOpenManager> self(this);
    AppOpenAd::load(Admob_App_Open, AdRequest{}, [self](std::shared_ptr<AppOpenAd> ad, const AdError* error) {
        appOpenManager* m = self.get();
        if (!m || error || !ad) return;
        m->ad_ = std::move(ad);
        Log::info("App open ad loaded");
        m->loadTime_ = m->now();
        // The first ad of a start waits until the consent question is settled (see update()).
        if (m->showWhenFirstLoaded && !m->firstLoadHandled_) m->firstShowPending_ = true;
        // Set even when showWhenFirstLoaded is off; ads loaded after this one never count as the
        // start's ad.
        m->firstLoadHandled_ = true;
    });
}

void appOpenManager::ShowAdIfAvailable() {
    Log::info("show");
    if (!IsAdAvailable() || isShowingAd_) return;
    RegisterEventHandlers(ad_);
    ad_->show();
}

void appOpenManager::RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& ad) {
    if (!ad) return;
    Handle<appOpenManager> self(this);
    // The ad owns its handlers, so capturing a shared_ptr in them would form a cycle that keeps
    // the ad alive.
    std::weak_ptr<AppOpenAd> weak = ad;
    ad->events.impressionRecorded = [self] {
        Log::info("Displayed app open ad");
        MobileAds::runOnMainThread([self] {
            if (appOpenManager* m = self.get()) m->isShowingAd_ = true;
        });
        Log::info("Recorded ad impression");
    };
    ad->events.closed = [self, weak] {
        Log::info("Closed app open ad");
        MobileAds::runOnMainThread([self, weak] {
            if (appOpenManager* m = self.get()) m->closed(weak.lock());
        });
    };
    ad->events.failedToOpen = [self, weak](const AdError*) {
        MobileAds::runOnMainThread([self, weak] {
            if (appOpenManager* m = self.get()) m->failedToOpen(weak.lock());
        });
    };
}

void appOpenManager::closed(const std::shared_ptr<AppOpenAd>& shown) {
    // Only the ad that was on screen is cleared; one loaded since stays.
    if (!shown || shown == ad_) ad_.reset();
    isShowingAd_ = false;
    LoadAd();
}

void appOpenManager::failedToOpen(const std::shared_ptr<AppOpenAd>& shown) {
    if (!shown || shown == ad_) ad_.reset();
    LoadAd();
}

}  // namespace br
