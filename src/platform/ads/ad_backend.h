#pragma once
// What an ad network does behind the facades of mobile_ads.h and velt_ads.h. The facades call it on the
// main thread; it answers load and listener calls on the main thread and delivers ad events on the
// thread of its choice. Two networks implement it: SimulatedAdNetwork (the game's default) and
// ScriptedAdNetwork (tests decide every outcome).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_types.h"
#include "platform/ads/velt_ads.h"

namespace br {

class FullScreenAd;
class BannerView;
enum class ConsentStatus;
struct ConsentRequestParameters;

/// The outcome of a full-screen load: an error, or the ad (a network may wrongly give neither).
struct AdLoadResult {
    std::optional<AdError> error;
    bool hasAd = true;
};

/// What a second-network show reports, already bound to its listener.
struct VeltShowSink {
    std::function<void()> start;
    std::function<void()> click;
    std::function<void(VeltShowError, const std::string&)> failure;
    std::function<void(VeltShowCompletionState)> complete;
};

class AdBackend {
  public:
    virtual ~AdBackend() = default;

    // Mobile ads SDK.
    virtual void initialize(std::function<void(const AdapterStatusMap&)> done) = 0;
    /// On success the network marks `ad` loaded before calling `done`.
    virtual void loadFullScreen(std::shared_ptr<FullScreenAd> ad, std::function<void(AdLoadResult)> done) = 0;
    /// The facade has already checked the ad was not shown before and marked it shown.
    virtual void showFullScreen(std::shared_ptr<FullScreenAd> ad) = 0;
    virtual void destroyFullScreen(FullScreenAd& ad) { (void)ad; }
    virtual void loadBanner(std::shared_ptr<BannerView> view) = 0;
    /// The view was shown, hidden, moved or destroyed.
    virtual void bannerChanged(BannerView& view) { (void)view; }
    /// The player tapped a shown view.
    virtual void bannerTapped(BannerView& view) { (void)view; }

    // Consent service.
    virtual void updateConsent(const ConsentRequestParameters& parameters,
                               std::function<void(const AdError*)> done) = 0;
    virtual bool consentFormAvailable() = 0;
    virtual ConsentStatus consentStatus() = 0;
    virtual void loadConsentForm(std::function<void(const AdError*)> done) = 0;
    virtual void showConsentForm(std::function<void(const AdError*)> done) = 0;

    // Second network.
    virtual void veltInitialize(
        const std::string& gameId, bool testMode,
        std::function<void(std::optional<VeltInitializationError>, std::string)> done) = 0;
    virtual void veltLoad(const std::string& placementId,
                          std::function<void(std::optional<VeltLoadError>, std::string)> done) = 0;
    virtual void veltShow(const std::string& placementId, VeltShowSink sink) = 0;
    virtual bool veltInitialized() const = 0;
};

}  // namespace br
