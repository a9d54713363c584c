/*
 * Writes requests as text lines into calls and parks their callbacks and objects in lists, so that
 * a test can answer them later in its own order. The answering helpers find an entry by unit, name
 * or placement, then run its callback or deliver an event. Loads are searched from the oldest and
 * removed once answered; banners and second-network shows are searched from the newest and stay
 * listed. Ad events and rewards go through run, which picks the thread.
 */
#include "platform/ads/scripted_network.h"

#include "platform/ads/mobile_ads.h"

namespace br {

std::vector<std::string> ScriptedAdNetwork::callsStartingWith(const std::string& prefix) const {
    // rfind with position 0 can match only at the very start, so "load " finds "load interstitial
    // UNIT" but not "banner load NAME UNIT". An empty prefix returns every call.
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

void ScriptedAdNetwork::run(On on, const std::function<void()>& fn) {
    if (on == On::MainThread) {
        fn();
    } else {
        // The join blocks the caller until fn returns, which lets the lambdas below capture their
        // arguments by reference. A handler that waits for the calling thread would hang.
        std::thread(fn).join();
    }
}

void ScriptedAdNetwork::finishInitialization(const AdapterStatusMap& adapters) {
    // Taken out and cleared before the call, so a second answer does nothing and a callback that
    // initializes again keeps its new callback.
    auto done = std::move(initDone);
    initDone = nullptr;
    if (done) done(adapters);
}

std::shared_ptr<FullScreenAd> ScriptedAdNetwork::answerLoad(const std::string& unit,
                                                            std::optional<AdError> error, bool withAd) {
    for (auto it = loads.begin(); it != loads.end(); ++it) {
        if (it->ad->unit() != unit) continue;
        // The entry leaves the list before done runs, because done may request another load and
        // grow the vector, which would invalidate the iterator.
        FullScreenLoad load = std::move(*it);
        loads.erase(it);
        if (!error && withAd) load.ad->markLoaded("scripted network, unit " + unit, 0.0);
        if (load.done) load.done({error, withAd});
        return load.ad;
    }
    return nullptr;
}

std::shared_ptr<BannerView> ScriptedAdNetwork::banner(const std::string& name) const {
    for (auto it = banners.rbegin(); it != banners.rend(); ++it)
        if ((*it)->name() == name) return *it;
    return nullptr;
}

void ScriptedAdNetwork::fire(FullScreenAd& ad, AdEvent event, On on, const AdError* error) {
    run(on, [&] { ad.deliver(event, error, AdValue{1000, "USD"}); });
}

void ScriptedAdNetwork::fire(BannerView& view, AdEvent event, On on, const AdError* error) {
    // Marked before the event goes out, so a handler of Loaded already finds the view loaded.
    if (event == AdEvent::Loaded) view.markLoaded("scripted network, unit " + view.unit());
    run(on, [&] { view.deliver(event, error, AdValue{500, "USD"}); });
}

void ScriptedAdNetwork::reward(FullScreenAd& ad, On on) {
    run(on, [&] { ad.deliverReward({10.0, "coins"}); });
}

bool ScriptedAdNetwork::answerVeltLoad(const std::string& placement, std::optional<VeltLoadError> error) {
    for (auto it = veltLoads.begin(); it != veltLoads.end(); ++it) {
        if (it->placement != placement) continue;
        VeltLoad load = std::move(*it);
        veltLoads.erase(it);
        if (load.done) load.done(error, error ? "scripted failure" : "");
        return true;
    }
    return false;
}

// The pointer refers into veltShows, so the next recorded show may invalidate it. The entry stays,
// so a test can call start and later complete on the same sink.
ScriptedAdNetwork::VeltShowRequest* ScriptedAdNetwork::veltShow(const std::string& placement) {
    for (auto it = veltShows.rbegin(); it != veltShows.rend(); ++it)
        if (it->placement == placement) return &*it;
    return nullptr;
}

void ScriptedAdNetwork::initialize(std::function<void(const AdapterStatusMap&)> done) {
    calls.push_back("initialize");
    initDone = std::move(done);
}

void ScriptedAdNetwork::loadFullScreen(std::shared_ptr<FullScreenAd> ad,
                                       std::function<void(AdLoadResult)> done) {
    calls.push_back(std::string("load ") + toString(ad->format()) + " " + ad->unit());
    loads.push_back({std::move(ad), std::move(done)});
}

void ScriptedAdNetwork::showFullScreen(std::shared_ptr<FullScreenAd> ad) {
    calls.push_back(std::string("show ") + toString(ad->format()) + " " + ad->unit());
    shown.push_back(std::move(ad));
}

void ScriptedAdNetwork::destroyFullScreen(FullScreenAd& ad) {
    calls.push_back(std::string("destroy ") + toString(ad.format()) + " " + ad.unit());
}

void ScriptedAdNetwork::loadBanner(std::shared_ptr<BannerView> view) {
    calls.push_back("banner load " + view->name() + " " + view->unit());
    banners.push_back(std::move(view));
}

void ScriptedAdNetwork::updateConsent(const ConsentRequestParameters&,
                                      std::function<void(const AdError*)> done) {
    calls.push_back("consent update");
    // The update, form load and form show requests share this list, each adding one callback
    // beside its "consent" line in calls, so both keep the same order.
    consentCalls.push_back(std::move(done));
}

ConsentStatus ScriptedAdNetwork::consentStatus() { return static_cast<ConsentStatus>(status); }

void ScriptedAdNetwork::loadConsentForm(std::function<void(const AdError*)> done) {
    calls.push_back("consent load form");
    consentCalls.push_back(std::move(done));
}

void ScriptedAdNetwork::showConsentForm(std::function<void(const AdError*)> done) {
    calls.push_back("consent show form");
    consentCalls.push_back(std::move(done));
}

void ScriptedAdNetwork::veltInitialize(
    const std::string& gameId, bool testMode,
    std::function<void(std::optional<VeltInitializationError>, std::string)> done) {
    calls.push_back("velt initialize " + gameId + (testMode ? " test" : " live"));
    // Set by the request itself, so veltInitialized answers true before the test has called
    // veltInitDone.
    veltStarted = true;
    veltInitDone = std::move(done);
}

void ScriptedAdNetwork::veltLoad(const std::string& placementId,
                                 std::function<void(std::optional<VeltLoadError>, std::string)> done) {
    // A load without a listener arrives with a callback that does nothing.
    calls.push_back("velt load " + placementId);
    veltLoads.push_back({placementId, std::move(done)});
}

void ScriptedAdNetwork::veltShow(const std::string& placementId, VeltShowSink sink) {
    calls.push_back("velt show " + placementId);
    veltShows.push_back({placementId, std::move(sink)});
}

}  // namespace br
