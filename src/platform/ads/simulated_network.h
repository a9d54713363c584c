#pragma once
// The game's own ad networks: both the mobile ads SDK's and the second network's ads, served from
// configured rates (fill, latency, show failures, expiry) with a seeded random source, so a run can be
// repeated. Time is the runtime's unscaled clock, so ads keep loading while the game is paused, and a
// headless run of N minutes sees N minutes of ad traffic. Ad events are delivered on a worker thread;
// load results and second-network listener calls on the main thread.

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/ad_backend.h"
#include "platform/ads/worker_thread.h"

namespace br {

class Runtime;
class AdOverlay;

struct SimulatedFormatRates {
    /// Chance that a load finds an ad, 0..1.
    double fill = 0.9;
    /// Seconds a load takes, drawn evenly between the two.
    double latencyMin = 0.3;
    double latencyMax = 1.5;
    /// Chance that showing a loaded ad fails, 0..1.
    double showFailure = 0.02;
    /// Seconds after loading at which an ad can no longer be shown.
    double expirySeconds = 3600.0;
    /// Seconds of video before the reward is earned (rewarded formats); 0: none.
    double rewardSeconds = 0.0;
    /// Seconds before the overlay's close button appears.
    double closeAfterSeconds = 0.0;
    /// Revenue of one impression, micros of USD.
    int64_t valueMicros = 2000;
};

struct SimulatedAdsConfig {
    uint32_t seed = 1;
    /// Seconds the mobile SDK takes to start, and the adapters it then reports.
    double initSeconds = 0.5;
    AdapterStatusMap adapters = {{"MobileAds.SimulatedAdapter", {AdapterState::Ready, "simulated"}}};
    SimulatedFormatRates interstitial{0.9, 0.3, 1.5, 0.03, 3600.0, 0.0, 1.0, 3000};
    SimulatedFormatRates rewarded{0.85, 0.5, 2.0, 0.03, 3600.0, 5.0, 5.0, 12000};
    SimulatedFormatRates rewardedInterstitial{0.8, 0.5, 2.0, 0.03, 3600.0, 5.0, 5.0, 9000};
    SimulatedFormatRates appOpen{0.8, 0.3, 1.5, 0.03, 4.0 * 3600.0, 0.0, 1.0, 2000};
    SimulatedFormatRates banner{0.9, 0.3, 1.5, 0.0, 3600.0, 0.0, 0.0, 400};

    /// The second network.
    double veltInitSeconds = 0.5;
    bool veltInitFails = false;
    SimulatedFormatRates veltInterstitial{0.95, 0.3, 1.5, 0.02, 3600.0, 0.0, 1.0, 2500};
    SimulatedFormatRates veltRewarded{0.9, 0.5, 2.0, 0.02, 3600.0, 5.0, 5.0, 10000};
    /// Placement identifiers served with the rewarded rates; every other placement is an interstitial.
    std::vector<std::string> veltRewardedPlacements;

    /// The consent service asks for consent (as inside the EEA) until the form was answered; a debug
    /// geography in the request overrides it.
    bool consentRequired = false;

    /// Every request of every format on both networks fills and every show opens (tests and pictures
    /// that must see each ad).
    void fillEveryRequest() {
        for (SimulatedFormatRates* r : {&interstitial, &rewarded, &rewardedInterstitial, &appOpen, &banner,
                                        &veltInterstitial, &veltRewarded}) {
            r->fill = 1.0;
            r->showFailure = 0.0;
        }
    }
};

class SimulatedAdNetwork : public AdBackend {
  public:
    explicit SimulatedAdNetwork(SimulatedAdsConfig config);
    ~SimulatedAdNetwork() override;

    const SimulatedAdsConfig& config() const { return config_; }
    /// The thread ad events arrive on.
    std::thread::id eventThread() const { return worker_.id(); }

    void initialize(std::function<void(const AdapterStatusMap&)> done) override;
    void loadFullScreen(std::shared_ptr<FullScreenAd> ad, std::function<void(AdLoadResult)> done) override;
    void showFullScreen(std::shared_ptr<FullScreenAd> ad) override;
    void loadBanner(std::shared_ptr<BannerView> view) override;
    void bannerChanged(BannerView& view) override;
    void bannerTapped(BannerView& view) override;

    void updateConsent(const ConsentRequestParameters& parameters,
                       std::function<void(const AdError*)> done) override;
    bool consentFormAvailable() override;
    ConsentStatus consentStatus() override;
    void loadConsentForm(std::function<void(const AdError*)> done) override;
    void showConsentForm(std::function<void(const AdError*)> done) override;

    void veltInitialize(
        const std::string& gameId, bool testMode,
        std::function<void(std::optional<VeltInitializationError>, std::string)> done) override;
    void veltLoad(const std::string& placementId,
                  std::function<void(std::optional<VeltLoadError>, std::string)> done) override;
    void veltShow(const std::string& placementId, VeltShowSink sink) override;
    bool veltInitialized() const override { return veltReady_; }

  private:
    double now() const;
    bool roll(double chance);
    double latency(const SimulatedFormatRates& r);
    const SimulatedFormatRates& ratesOf(AdFormat f) const;
    const SimulatedFormatRates& veltRatesOf(const std::string& placement) const;
    void after(double seconds, std::function<void()> fn);
    void tick();
    /// Runs `fn` on the event thread and waits for it, so what it posts lands in the next frame.
    void onWorker(std::function<void()> fn);

    struct Timer {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };

    SimulatedAdsConfig config_;
    Runtime* runtime_;
    int hook_ = 0;
    std::mt19937 rng_;
    std::vector<Timer> timers_;
    uint64_t timerOrder_ = 0;
    std::map<std::string, double> veltLoaded_;
    bool veltReady_ = false;
    bool veltInitStarted_ = false;
    bool consentAnswered_ = false;
    bool consentRequiredHere_ = false;
    bool personalised_ = false;
    /// The consent service's own key: 1 answered without, 2 with consent to personalised ads.
    static constexpr const char* kConsentKey = "ConsentAnswer";
    bool consentUpdated_ = false;
    WorkerThread worker_;
};

}  // namespace br
