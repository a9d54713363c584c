#pragma once
// An ad network for tests: it records every request and answers nothing on its own. The test decides
// each outcome (load results, ad events, second-network answers) and the thread an event arrives on.

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/ad_backend.h"

namespace br {

class ScriptedAdNetwork : public AdBackend {
  public:
    enum class On { MainThread, WorkerThread };

    struct FullScreenLoad {
        std::shared_ptr<FullScreenAd> ad;
        std::function<void(AdLoadResult)> done;
    };
    struct VeltLoad {
        std::string placement;
        std::function<void(std::optional<VeltLoadError>, std::string)> done;
    };
    struct VeltShowRequest {
        std::string placement;
        VeltShowSink sink;
    };

    /// Every call the facades made, in order: "initialize", "load interstitial UNIT", "show rewarded UNIT",
    /// "destroy interstitial UNIT", "banner load NAME UNIT", "velt initialize GAME test|live",
    /// "velt load PLACEMENT", "velt show PLACEMENT".
    std::vector<std::string> calls;
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    /// Pending answers.
    std::function<void(const AdapterStatusMap&)> initDone;
    std::vector<FullScreenLoad> loads;
    std::vector<std::shared_ptr<FullScreenAd>> shown;
    std::vector<std::shared_ptr<BannerView>> banners;
    std::function<void(std::optional<VeltInitializationError>, std::string)> veltInitDone;
    std::vector<VeltLoad> veltLoads;
    std::vector<VeltShowRequest> veltShows;
    bool veltStarted = false;

    /// Answers the start-up with `adapters`.
    void finishInitialization(const AdapterStatusMap& adapters);
    /// Answers the oldest pending load of `unit`: with `error`, or the ad, or (withAd false) neither.
    /// Returns the ad (also when the answer withheld it); null when no load of the unit was pending.
    std::shared_ptr<FullScreenAd> answerLoad(const std::string& unit,
                                             std::optional<AdError> error = std::nullopt, bool withAd = true);
    /// The newest banner view of that name (null when none).
    std::shared_ptr<BannerView> banner(const std::string& name) const;
    /// Sends an event of a full-screen ad or a banner view from the chosen thread (a worker is joined
    /// before this returns).
    void fire(FullScreenAd& ad, AdEvent event, On on = On::WorkerThread, const AdError* error = nullptr);
    void fire(BannerView& view, AdEvent event, On on = On::WorkerThread, const AdError* error = nullptr);
    /// The earned-reward callback of a shown rewarded ad.
    void reward(FullScreenAd& ad, On on = On::WorkerThread);
    /// Answers the oldest pending second-network load of `placement`; false when none was pending.
    bool answerVeltLoad(const std::string& placement, std::optional<VeltLoadError> error = std::nullopt);
    /// The newest second-network show of `placement` (null when none).
    VeltShowRequest* veltShow(const std::string& placement);

    void initialize(std::function<void(const AdapterStatusMap&)> done) override;
    void loadFullScreen(std::shared_ptr<FullScreenAd> ad, std::function<void(AdLoadResult)> done) override;
    void showFullScreen(std::shared_ptr<FullScreenAd> ad) override;
    void destroyFullScreen(FullScreenAd& ad) override;
    void loadBanner(std::shared_ptr<BannerView> view) override;

    void updateConsent(const ConsentRequestParameters&, std::function<void(const AdError*)> done) override;
    bool consentFormAvailable() override { return formAvailable; }
    ConsentStatus consentStatus() override;
    void loadConsentForm(std::function<void(const AdError*)> done) override;
    void showConsentForm(std::function<void(const AdError*)> done) override;
    bool formAvailable = false;
    int status = 0;
    std::vector<std::function<void(const AdError*)>> consentCalls;

    void veltInitialize(
        const std::string& gameId, bool testMode,
        std::function<void(std::optional<VeltInitializationError>, std::string)> done) override;
    void veltLoad(const std::string& placementId,
                  std::function<void(std::optional<VeltLoadError>, std::string)> done) override;
    void veltShow(const std::string& placementId, VeltShowSink sink) override;
    bool veltInitialized() const override { return veltStarted; }

  private:
    static void run(On on, const std::function<void()>& fn);
};

}  // namespace br
