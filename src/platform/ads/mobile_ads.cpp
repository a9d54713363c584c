/*
 * Forwards ad, banner and consent calls to the current network and records the ads' funnel steps
 * on the way. A full-screen ad is created before its load, handed to the network, given to the
 * caller once filled, and shown through showWith(); the network reports back through deliver() and
 * deliverReward(), which record the step and then run the caller's handler. Banner views push each
 * change of state to both their scene object and the network through refresh(). An atomic
 * destroyed flag, checked before handlers run, cuts off later events, which may come from other
 * threads.
 */
#include "platform/ads/mobile_ads.h"

#include "platform/ads/ad_funnel_events.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ads_platform.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace br {
namespace {

// Full-screen ads and banner views draw from this one counter, so an interstitial with id 1 may be
// followed by a banner with id 2. The atomic increment keeps ids distinct across threads.
uint64_t nextAdId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

// Looked up on each call and not cached, so a network set later through AdsPlatform is the one
// that answers from then on.
AdBackend& network() { return AdsPlatform::current().backend(); }

// Shared load path of the full-screen formats. The ad exists before the request, so the network
// can fill it in through markLoaded(); the reply lambda holds it too, which keeps it alive until
// the answer arrives.
template <class Ad>
void loadFormat(AdFormat format, const std::string& unit, AdLoadCallback<Ad> done) {
    auto ad = std::make_shared<Ad>(format, unit);
    const std::string word = adnet::formatWord(format);
    // Recorded before the network is asked, so "request" precedes the outcome even if the network
    // replies within the call.
    adnet::record(adnet::kFirstNetwork, word, "request");
    network().loadFullScreen(ad, [ad, word, done = std::move(done)](AdLoadResult result) {
        if (result.error) {
            adnet::record(adnet::kFirstNetwork, word, "failed_to_load", adnet::reasonWord(&*result.error));
        } else {
            // Neither an ad nor an error counts as "failed_to_load" with the reason "empty"; the
            // callback then gets two nulls, so callers must not take a null error for success.
            adnet::record(adnet::kFirstNetwork, word, result.hasAd ? "fill" : "failed_to_load",
                          result.hasAd ? "" : "empty");
        }
        if (!done) return;
        if (result.error) {
            // The error lives inside `result`, so the pointer holds only during the call; a
            // callback that needs it later must copy it.
            done(nullptr, &*result.error);
        } else {
            done(result.hasAd ? ad : nullptr, nullptr);
        }
    });
}

}  // namespace

void MobileAds::initialize(std::function<void(const AdapterStatusMap&)> done) {
    network().initialize(std::move(done));
}

// Uses the static post(), which takes a lock and does not look up the current runtime, so worker
// threads can call it.
void MobileAds::runOnMainThread(std::function<void()> fn) { AdsPlatform::post(std::move(fn)); }

// ---- Full-screen ads ----

FullScreenAd::FullScreenAd(AdFormat format, std::string unit)
    : format_(format), unit_(std::move(unit)), id_(nextAdId()) {}

bool FullScreenAd::canShow() const { return loaded_ && !shown_ && !destroyed_.load(); }

void FullScreenAd::destroy() {
    // The exchange lets only the first call through, so the network is told once even if destroy()
    // is called again.
    if (destroyed_.exchange(true)) return;
    network().destroyFullScreen(*this);
}

void FullScreenAd::markLoaded(std::string responseInfo, double loadedAt) {
    responseInfo_ = std::move(responseInfo);
    loadedAt_ = loadedAt;
    loaded_ = true;
}

// Works in two passes over the event: the first records the funnel step, the second runs the
// handler. A step is therefore recorded even when no handler is set. Paid events are passed on but
// not recorded here.
void FullScreenAd::deliver(AdEvent event, const AdError* error, const AdValue& value) {
    if (destroyed_.load()) return;
    const std::string word = adnet::formatWord(format_);
    switch (event) {
        case AdEvent::Impression:
            adnet::record(adnet::kFirstNetwork, word, "impression");
            break;
        case AdEvent::Clicked:
            adnet::record(adnet::kFirstNetwork, word, "click");
            break;
        case AdEvent::Opened:
            adnet::record(adnet::kFirstNetwork, word, "opened");
            break;
        case AdEvent::Closed:
            adnet::record(adnet::kFirstNetwork, word, "closed");
            break;
        case AdEvent::FailedToOpen:
            adnet::record(adnet::kFirstNetwork, word, "failed_to_open", adnet::reasonWord(error));
            break;
        default:
            break;
    }
    auto call = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (event) {
        case AdEvent::Paid:
            if (events.paid) events.paid(value);
            break;
        case AdEvent::Impression:
            call(events.impressionRecorded);
            break;
        case AdEvent::Clicked:
            call(events.clicked);
            break;
        case AdEvent::Opened:
            call(events.opened);
            break;
        case AdEvent::Closed:
            call(events.closed);
            break;
        case AdEvent::FailedToOpen:
            if (events.failedToOpen) events.failedToOpen(error);
            break;
        // Load results do not travel as events for full-screen ads; loadFormat() records them and
        // answers through its callback.
        case AdEvent::Loaded:
        case AdEvent::FailedToLoad:
            break;
    }
}

void FullScreenAd::deliverReward(const AdReward& reward) {
    // The destroyed test comes first, so a destroyed ad stops there without setting the reward
    // flag. The exchange then admits a single caller, even if two threads report the reward at
    // once.
    if (destroyed_.load() || rewarded_.exchange(true)) return;
    adnet::record(adnet::kFirstNetwork, adnet::formatWord(format_), "reward");
    if (earned_) earned_(reward);
}

// Each refusal differs: a destroyed ad is ignored silently, one not loaded leaves a warning, and
// one already shown gets a failed-to-open event. In all three cases `earned` is dropped and a
// callback stored by an earlier show stays in place.
void FullScreenAd::showWith(std::function<void(const AdReward&)> earned) {
    if (destroyed_.load()) return;
    if (!loaded_) {
        Log::warning("ads: show of an ad that has not loaded (" + unit_ + ") ignored");
        return;
    }
    if (shown_) {
        // Each ad shows once; the network says so through the failed-to-open event.
        AdError e{ad_error::kAlreadyShown, "the ad was already shown"};
        // Holds the ad through the event, since the handler may release the caller's last
        // reference to it.
        auto self = shared_from_this();
        deliver(AdEvent::FailedToOpen, &e);
        return;
    }
    // The flag and the callback are set before the network is called, so a reward delivered during
    // the call finds its callback and a nested show() is turned away as already shown.
    shown_ = true;
    earned_ = std::move(earned);
    adnet::record(adnet::kFirstNetwork, adnet::formatWord(format_), "show");
    network().showFullScreen(shared_from_this());
}

void InterstitialAd::load(const std::string& unit, const AdRequest&, AdLoadCallback<InterstitialAd> done) {
    loadFormat<InterstitialAd>(AdFormat::Interstitial, unit, std::move(done));
}
// The empty function means no reward callback; deliverReward() checks for that before calling.
void InterstitialAd::show() { showWith({}); }

void RewardedAd::load(const std::string& unit, const AdRequest&, AdLoadCallback<RewardedAd> done) {
    loadFormat<RewardedAd>(AdFormat::Rewarded, unit, std::move(done));
}
void RewardedAd::show(std::function<void(const AdReward&)> earned) { showWith(std::move(earned)); }

void RewardedInterstitialAd::load(const std::string& unit, const AdRequest&,
                                  AdLoadCallback<RewardedInterstitialAd> done) {
    loadFormat<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, unit, std::move(done));
}
void RewardedInterstitialAd::show(std::function<void(const AdReward&)> earned) {
    showWith(std::move(earned));
}

void AppOpenAd::load(const std::string& unit, const AdRequest&, AdLoadCallback<AppOpenAd> done) {
    loadFormat<AppOpenAd>(AdFormat::AppOpen, unit, std::move(done));
}
void AppOpenAd::show() { showWith({}); }

// ---- Banner views ----

BannerView::BannerView(std::string unit, AdSize size, AdPosition position, std::string name)
    : unit_(std::move(unit)), name_(std::move(name)), id_(nextAdId()), size_(size), position_(position) {
    // Reads the member, because the `unit` parameter has already been moved from.
    if (name_.empty()) name_ = unit_;
}

std::shared_ptr<BannerView> BannerView::create(std::string unit, AdSize size, AdPosition position,
                                               std::string name) {
    // The constructor is private, so std::make_shared cannot reach it. refresh() waits until the
    // shared pointer exists, because shared_from_this() does not work inside a constructor.
    std::shared_ptr<BannerView> view(new BannerView(std::move(unit), size, position, std::move(name)));
    view->refresh();
    return view;
}

BannerView::~BannerView() {
    // A view dropped without destroy() still takes its picture off the screen.
    if (!destroyed_.load()) BannerObjects::remove(id_);
}

void BannerView::load(const AdRequest&) {
    if (destroyed_.load()) return;
    adnet::record(adnet::kFirstNetwork, "banner", "request");
    network().loadBanner(shared_from_this());
}

void BannerView::show() {
    if (destroyed_.load()) return;
    // A show counts when it puts an ad on screen.
    if (!visible_ && loaded_) adnet::record(adnet::kFirstNetwork, "banner", "show");
    // Set after the test above, which needs the old value: calling show() twice in a row records
    // at most one show.
    visible_ = true;
    refresh();
}

void BannerView::hide() {
    if (destroyed_.load()) return;
    visible_ = false;
    refresh();
}

void BannerView::setPosition(AdPosition position) {
    if (destroyed_.load()) return;
    position_ = position;
    refresh();
}

// Does not go through refresh(), whose update() could create the scene object again. The flag is
// set first, so the network sees destroyed() as true when bannerChanged() runs.
void BannerView::destroy() {
    if (destroyed_.exchange(true)) return;
    BannerObjects::remove(id_);
    network().bannerChanged(*this);
}

void BannerView::markLoaded(std::string responseInfo) {
    responseInfo_ = std::move(responseInfo);
    loaded_ = true;
    // A view can load again, and each new ad is entitled to its own impression, so the mark from
    // the previous ad is cleared.
    impressionCounted = false;
    refresh();
}

// Follows the same two passes as the full-screen version, but here load results do arrive as
// events and are recorded as "fill" or "failed_to_load". Opened, closed and paid reach their
// handlers without being recorded.
void BannerView::deliver(AdEvent event, const AdError* error, const AdValue& value) {
    if (destroyed_.load()) return;
    switch (event) {
        case AdEvent::Loaded:
            adnet::record(adnet::kFirstNetwork, "banner", "fill");
            break;
        case AdEvent::FailedToLoad:
            adnet::record(adnet::kFirstNetwork, "banner", "failed_to_load", adnet::reasonWord(error));
            break;
        case AdEvent::Impression:
            adnet::record(adnet::kFirstNetwork, "banner", "impression");
            break;
        case AdEvent::Clicked:
            adnet::record(adnet::kFirstNetwork, "banner", "click");
            break;
        default:
            break;
    }
    auto call = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (event) {
        case AdEvent::Loaded:
            call(events.loaded);
            break;
        case AdEvent::FailedToLoad:
            if (events.failedToLoad) events.failedToLoad(error);
            break;
        case AdEvent::Paid:
            if (events.paid) events.paid(value);
            break;
        case AdEvent::Impression:
            call(events.impressionRecorded);
            break;
        case AdEvent::Clicked:
            call(events.clicked);
            break;
        case AdEvent::Opened:
            call(events.opened);
            break;
        case AdEvent::Closed:
            call(events.closed);
            break;
        // BannerViewEvents has no handler for this event, so it is dropped.
        case AdEvent::FailedToOpen:
            break;
    }
}

// The scene object is updated before the network hears of the change, so a network that looks at
// the object finds the new state.
void BannerView::refresh() {
    BannerObjects::update(*this);
    network().bannerChanged(*this);
}

// ---- Consent ----

void ConsentInformation::update(const ConsentRequestParameters& parameters,
                                std::function<void(const AdError*)> done) {
    network().updateConsent(parameters, std::move(done));
}
bool ConsentInformation::isConsentFormAvailable() { return network().consentFormAvailable(); }
ConsentStatus ConsentInformation::consentStatus() { return network().consentStatus(); }

void ConsentForm::load(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done) {
    network().loadConsentForm([done = std::move(done)](const AdError* error) {
        if (!done) return;
        if (error) {
            done(nullptr, error);
        } else {
            // The form carries no data of its own; the object only tells the caller that loading
            // succeeded, and show() goes to whichever network is current then.
            done(std::make_shared<ConsentForm>(), nullptr);
        }
    });
}

void ConsentForm::show(std::function<void(const AdError*)> done) {
    network().showConsentForm(std::move(done));
}

}  // namespace br
