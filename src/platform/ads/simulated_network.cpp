/*
 * Plays both ad networks and the consent service from configured rates, with timers in place of
 * real requests. A load draws its outcome and delay at once and queues a timer with after; the
 * end-of-frame hook runs tick, which fires the due timers. Load results reach their callbacks from
 * there, while events of full-screen ads and banners go through onWorker. A successful show opens
 * an AdOverlay, whose callbacks deliver the later events. All draws share one random source, so
 * the order of requests decides which numbers each one gets.
 */
#include "platform/ads/simulated_network.h"

#include <algorithm>

#include "platform/ads/ad_overlay.h"
#include "platform/ads/consent_panel.h"
#include "platform/ads/mobile_ads.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

constexpr const char* kNetworkName = "Simulated network";

std::string responseLine(const char* network, const std::string& unit, uint64_t serial) {
    return std::string(network) + ", unit " + unit + ", response " + std::to_string(serial);
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdsConfig config)
    : config_(std::move(config)), runtime_(&Runtime::current()), rng_(config_.seed) {
    hook_ = runtime_->addHook(Phase::EndOfFrame, [this] { tick(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // The hook captures this, so it must go before the object does. A runtime that has already
    // ended or been replaced is left alone.
    if (Runtime::currentOrNull() == runtime_) runtime_->removeHook(hook_);
}

double SimulatedAdNetwork::now() const { return runtime_->time().unscaledTime; }

bool SimulatedAdNetwork::roll(double chance) {
    // The draw lies between 0 and just below 1, so chance 0 never succeeds and chance 1 always
    // does. Each call uses up a draw, even at those limits.
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < chance;
}

double SimulatedAdNetwork::latency(const SimulatedFormatRates& r) {
    // The distribution needs lo <= hi and a delay must not be negative, so both ends are clamped.
    // A latencyMin of 2.0 with a latencyMax of 0.5 gives 0.5 for both.
    double lo = std::max(0.0, std::min(r.latencyMin, r.latencyMax));
    double hi = std::max(lo, r.latencyMax);
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
}

const SimulatedFormatRates& SimulatedAdNetwork::ratesOf(AdFormat f) const {
    switch (f) {
        case AdFormat::Interstitial:
            return config_.interstitial;
        case AdFormat::Rewarded:
            return config_.rewarded;
        case AdFormat::RewardedInterstitial:
            return config_.rewardedInterstitial;
        case AdFormat::AppOpen:
            return config_.appOpen;
        case AdFormat::Banner:
            return config_.banner;
    }
    return config_.interstitial;
}

const SimulatedFormatRates& SimulatedAdNetwork::veltRatesOf(const std::string& placement) const {
    const auto& r = config_.veltRewardedPlacements;
    return std::find(r.begin(), r.end(), placement) != r.end() ? config_.veltRewarded
                                                               : config_.veltInterstitial;
}

void SimulatedAdNetwork::after(double seconds, std::function<void()> fn) {
    timers_.push_back({now() + seconds, timerOrder_++, std::move(fn)});
}

void SimulatedAdNetwork::tick() {
    const double t = now();
    // Due timers are moved out before any of them runs, because their callbacks may call after and
    // change timers_. A timer added during this pass waits for the next tick, even with a delay of
    // 0.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= t) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    // After a long frame several timers are due together: at t = 2.0, those due at 1.2 and 1.7 run
    // in that order, and equal times fall back to the order of queueing.
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& d : due) d.fn();
}

void SimulatedAdNetwork::onWorker(std::function<void()> fn) {
    // The main thread stands still until the job is done, so an event handler must not wait for
    // the main thread.
    worker_.post(std::move(fn));
    worker_.flush();
}

void SimulatedAdNetwork::initialize(std::function<void(const AdapterStatusMap&)> done) {
    after(config_.initSeconds, [this, done = std::move(done)] {
        if (done) done(config_.adapters);
    });
}

void SimulatedAdNetwork::loadFullScreen(std::shared_ptr<FullScreenAd> ad,
                                        std::function<void(AdLoadResult)> done) {
    const SimulatedFormatRates& r = ratesOf(ad->format());
    // Drawn at request time, before the latency, so the sequence of random numbers follows the
    // requests and not the moments at which timers fire.
    const bool filled = roll(r.fill);
    after(latency(r), [this, ad, filled, done = std::move(done)] {
        if (filled) {
            ad->markLoaded(responseLine(kNetworkName, ad->unit(), ad->id()), now());
            if (done) done({});
        } else if (done) {
            done({AdError{ad_error::kNoFill, "no fill"}, false});
        }
    });
}

void SimulatedAdNetwork::showFullScreen(std::shared_ptr<FullScreenAd> ad) {
    const SimulatedFormatRates& r = ratesOf(ad->format());
    std::optional<AdError> failure;
    // The failure chance is drawn only when the first two checks pass. An interstitial loaded at
    // 100 s with the default expiry of 3600 s still passes at 3699 s and counts as expired from
    // 3700 s on.
    if (now() - ad->loadedAt() >= r.expirySeconds) {
        failure = AdError{ad_error::kExpired, "the ad expired"};
    } else if (AdOverlay::current()) {
        failure = AdError{ad_error::kShowFailed, "another ad is on screen"};
    } else if (roll(r.showFailure)) {
        failure = AdError{ad_error::kShowFailed, "the ad could not be presented"};
    }
    if (failure) {
        onWorker([ad, e = *failure] { ad->deliver(AdEvent::FailedToOpen, &e); });
        return;
    }
    AdOverlayDesc desc;
    desc.network = kNetworkName;
    desc.format = ad->format();
    desc.unit = ad->unit();
    desc.rewardSeconds = static_cast<float>(r.rewardSeconds);
    desc.closeAfterSeconds = static_cast<float>(r.closeAfterSeconds);
    // These callbacks keep the ad alive and capture this to reach the worker, so the network must
    // outlive them. The flag given to closed is ignored, since an earned reward has its own
    // callback.
    desc.rewardEarned = [this, ad] { onWorker([ad] { ad->deliverReward({10.0, "coins"}); }); };
    desc.clicked = [this, ad] { onWorker([ad] { ad->deliver(AdEvent::Clicked); }); };
    desc.closed = [this, ad](bool) { onWorker([ad] { ad->deliver(AdEvent::Closed); }); };
    AdOverlay::open(std::move(desc));
    // Micros are millionths: the default interstitial value of 3000 is 0.003 USD per impression.
    AdValue value{r.valueMicros, "USD"};
    onWorker([ad, value] {
        ad->deliver(AdEvent::Opened);
        ad->deliver(AdEvent::Impression);
        ad->deliver(AdEvent::Paid, nullptr, value);
    });
}

void SimulatedAdNetwork::loadBanner(std::shared_ptr<BannerView> view) {
    const bool filled = roll(config_.banner.fill);
    // The timer holds only a weak reference, so a pending load does not keep a dropped view alive.
    // Such a view, or a destroyed one, gets no event, though its random numbers were drawn all the
    // same.
    std::weak_ptr<BannerView> weak = view;
    after(latency(config_.banner), [this, weak, filled] {
        auto v = weak.lock();
        if (!v || v->destroyed()) return;
        if (filled) {
            v->markLoaded(responseLine(kNetworkName, v->unit(), v->id()));
            onWorker([v] { v->deliver(AdEvent::Loaded); });
        } else {
            AdError e{ad_error::kNoFill, "no fill"};
            onWorker([v, e] { v->deliver(AdEvent::FailedToLoad, &e); });
        }
    });
}

void SimulatedAdNetwork::bannerChanged(BannerView& view) {
    // One impression per loaded ad, when it is first on screen.
    if (view.destroyed() || !view.visible() || !view.isLoaded() || view.impressionCounted) return;
    // Set before the events go out, so a handler that changes the view again cannot count the
    // impression twice.
    view.impressionCounted = true;
    auto v = view.shared_from_this();
    AdValue value{config_.banner.valueMicros, "USD"};
    onWorker([v, value] {
        v->deliver(AdEvent::Impression);
        v->deliver(AdEvent::Paid, nullptr, value);
    });
}

void SimulatedAdNetwork::bannerTapped(BannerView& view) {
    if (view.destroyed() || !view.isLoaded()) return;
    auto v = view.shared_from_this();
    // A banner tap opens no overlay, so Opened and Closed follow the click at once, in one job.
    onWorker([v] {
        v->deliver(AdEvent::Clicked);
        v->deliver(AdEvent::Opened);
        v->deliver(AdEvent::Closed);
    });
}

void SimulatedAdNetwork::updateConsent(const ConsentRequestParameters& parameters,
                                       std::function<void(const AdError*)> done) {
    // A debug geography answers as if the device were there; otherwise the configuration decides.
    const DebugGeography geo = parameters.debugSettings.geography;
    // EEA forces consent on and Disabled leaves it to the configuration; any other geography turns
    // it off, even with consentRequired set.
    consentRequiredHere_ =
        geo == DebugGeography::EEA || (geo == DebugGeography::Disabled && config_.consentRequired);
    // The answer given in an earlier run is remembered, as the service does.
    if (Runtime* rt = Runtime::currentOrNull(); rt && rt->prefs().hasKey(kConsentKey))
        consentAnswered_ = true;
    after(config_.initSeconds, [this, done = std::move(done)] {
        // Until this first happens, consentStatus stays Unknown and no form is available, even if
        // a stored answer was found.
        consentUpdated_ = true;
        if (done) done(nullptr);
    });
}

bool SimulatedAdNetwork::consentFormAvailable() { return consentUpdated_ && consentRequiredHere_; }

ConsentStatus SimulatedAdNetwork::consentStatus() {
    if (!consentUpdated_) return ConsentStatus::Unknown;
    if (!consentRequiredHere_) return ConsentStatus::NotRequired;
    return consentAnswered_ ? ConsentStatus::Obtained : ConsentStatus::Required;
}

void SimulatedAdNetwork::loadConsentForm(std::function<void(const AdError*)> done) {
    after(config_.initSeconds, [this, done = std::move(done)] {
        if (!done) return;
        if (!consentRequiredHere_) {
            AdError e{ad_error::kInternal, "no consent form is needed here"};
            done(&e);
        } else {
            done(nullptr);
        }
    });
}

void SimulatedAdNetwork::showConsentForm(std::function<void(const AdError*)> done) {
    // The form is a panel the player answers; either answer obtains consent.
    after(0.0, [this, done = std::move(done)]() mutable {
        // The lambda takes its own copy of done, so done can still report the error when the panel
        // does not open. The answer is stored before done runs, so a consentStatus call made
        // inside it already counts the answer.
        auto answered = [this, done](bool personalised) {
            consentAnswered_ = true;
            personalised_ = personalised;
            if (Runtime* rt = Runtime::currentOrNull()) rt->prefs().setInt(kConsentKey, personalised ? 2 : 1);
            if (done) done(nullptr);
        };
        if (!ConsentPanel::open(answered)) {
            AdError e{ad_error::kInternal, "a consent form is on screen already"};
            if (done) done(&e);
        }
    });
}

void SimulatedAdNetwork::veltInitialize(
    const std::string& gameId, bool,
    std::function<void(std::optional<VeltInitializationError>, std::string)> done) {
    veltInitStarted_ = true;
    after(config_.veltInitSeconds, [this, gameId, done = std::move(done)] {
        // An empty game identifier is reported as InvalidArgument even when veltInitFails is set.
        if (config_.veltInitFails || gameId.empty()) {
            if (done)
                done(gameId.empty() ? VeltInitializationError::InvalidArgument
                                    : VeltInitializationError::Internal,
                     gameId.empty() ? "no game identifier" : "the network could not start");
            return;
        }
        veltReady_ = true;
        if (done) done(std::nullopt, "");
    });
}

void SimulatedAdNetwork::veltLoad(const std::string& placementId,
                                  std::function<void(std::optional<VeltLoadError>, std::string)> done) {
    const SimulatedFormatRates& r = veltRatesOf(placementId);
    const bool filled = roll(r.fill);
    after(latency(r), [this, placementId, filled, done = std::move(done)] {
        // Readiness is checked when the load ends, not when it starts. If start-up takes 0.5 s and
        // both are requested together, a filled load of 0.8 s succeeds, while one of 0.3 s reports
        // NotInitialized.
        if (!veltReady_) {
            if (done) done(VeltLoadError::NotInitialized, "the network has not started");
            return;
        }
        if (!filled) {
            if (done) done(VeltLoadError::NoFill, "no ad to show");
            return;
        }
        // There is one entry per placement, so loading again only renews its time.
        veltLoaded_[placementId] = now();
        if (done) done(std::nullopt, "");
    });
}

void SimulatedAdNetwork::veltShow(const std::string& placementId, VeltShowSink sink) {
    const SimulatedFormatRates& r = veltRatesOf(placementId);
    // Failures are reported on the calling thread before veltShow returns, not through a timer.
    auto fail = [&](VeltShowError e, const char* message) {
        if (sink.failure) sink.failure(e, message);
    };
    if (!veltReady_) return fail(VeltShowError::NotInitialized, "the network has not started");
    auto loaded = veltLoaded_.find(placementId);
    if (loaded == veltLoaded_.end() || now() - loaded->second >= r.expirySeconds)
        return fail(VeltShowError::NotReady, "the placement has no ad loaded");
    // The ad is used up from here on, so a show that then fails because of another overlay or the
    // failure chance needs a new load first.
    veltLoaded_.erase(loaded);
    if (AdOverlay::current()) return fail(VeltShowError::AlreadyShowing, "another ad is on screen");
    if (roll(r.showFailure)) return fail(VeltShowError::VideoPlayerError, "the video could not play");

    AdOverlayDesc desc;
    desc.network = "Second network";
    desc.format = r.rewardSeconds > 0.0 ? AdFormat::Rewarded : AdFormat::Interstitial;
    desc.unit = placementId;
    desc.rewardSeconds = static_cast<float>(r.rewardSeconds);
    desc.closeAfterSeconds = static_cast<float>(r.closeAfterSeconds);
    desc.clicked = sink.click;
    // No rewardEarned is set for this network; the listener learns from Completed or Skipped
    // whether the ad was watched.
    auto complete = sink.complete;
    desc.closed = [complete](bool watched) {
        if (complete)
            complete(watched ? VeltShowCompletionState::Completed : VeltShowCompletionState::Skipped);
    };
    AdOverlay::open(std::move(desc));
    if (sink.start) sink.start();
}

}  // namespace br
