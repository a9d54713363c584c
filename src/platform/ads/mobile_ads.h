#pragma once
// The mobile ads SDK with mediation, as the game's ad manager sees it: start-up with an adapter status
// map, full-screen formats (interstitial, rewarded, rewarded interstitial, app-open) that load with one
// callback and show once, banner views, the consent service, and a way back to the main thread.
//
// Threads: every call here is made on the main thread, and load callbacks are delivered there. Events of
// ad objects (paid, impression, clicked, opened, closed, failed to open; banner loaded and failed to
// load) arrive on whatever thread the network delivers them on, usually a worker: their handlers must
// only log and hand work to the main thread with MobileAds::runOnMainThread.
//
// The ads themselves come from the network set in AdsPlatform (ads_platform.h): the simulated one by
// default, a scripted one in tests.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_types.h"

namespace br {

/// A default ad request; nothing is added to it.
struct AdRequest {};

class MobileAds {
  public:
    /// Starts the SDK; `done` receives the adapter status map once, on the main thread.
    static void initialize(std::function<void(const AdapterStatusMap&)> done);
    /// Queues `fn` to run on the main thread during the next frame update. Callable from any thread
    /// while the runtime lives; work posted after it has gone is dropped.
    static void runOnMainThread(std::function<void()> fn);
};

/// Handlers of a full-screen ad. Set them on the main thread before show(); they run on the thread the
/// network delivers the event on.
struct FullScreenAdEvents {
    std::function<void(const AdValue&)> paid;
    std::function<void()> impressionRecorded;
    std::function<void()> clicked;
    std::function<void()> opened;
    std::function<void()> closed;
    /// The error is null when the network gave none.
    std::function<void(const AdError*)> failedToOpen;
};

/// Base of the full-screen formats. Owned by shared pointers: the caller and, while an event is on its
/// way, the network.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    FullScreenAd(AdFormat format, std::string unit);
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    FullScreenAdEvents events;

    AdFormat format() const { return format_; }
    const std::string& unit() const { return unit_; }
    /// Unique in the process; names the ad in networks and logs.
    uint64_t id() const { return id_; }
    /// True while the ad is loaded, not yet shown and not destroyed. An expired ad still reports true
    /// and fails when shown, as networks do. Main thread.
    bool canShow() const;
    /// Releases the ad: no event reaches its handlers any more.
    void destroy();
    bool destroyed() const { return destroyed_.load(); }
    /// A line about the network that served the ad; empty before it loaded.
    std::string responseInfo() const { return responseInfo_; }

    // For networks.
    /// Marks the ad loaded at `loadedAt` (seconds of the network's clock). Main thread.
    void markLoaded(std::string responseInfo, double loadedAt);
    double loadedAt() const { return loadedAt_; }
    bool wasShown() const { return shown_; }
    /// Calls the handler of `event` on the calling thread, unless the ad was destroyed. Only the
    /// full-screen events apply; `error` is passed to failedToOpen.
    void deliver(AdEvent event, const AdError* error = nullptr, const AdValue& value = {});
    /// Calls the earned-reward callback given to show(), at most once per ad.
    void deliverReward(const AdReward& reward);

  protected:
    void showWith(std::function<void(const AdReward&)> earned);

  private:
    AdFormat format_;
    std::string unit_;
    uint64_t id_;
    std::string responseInfo_;
    double loadedAt_ = 0.0;
    bool loaded_ = false;
    bool shown_ = false;
    std::atomic<bool> destroyed_{false};
    std::atomic<bool> rewarded_{false};
    std::function<void(const AdReward&)> earned_;
};

/// The load callback of a full-screen format: exactly one call, on the main thread, with an error when
/// loading failed and the ad otherwise (a network may, wrongly, give neither).
template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, const AdError* error)>;

class InterstitialAd : public FullScreenAd {
  public:
    using FullScreenAd::FullScreenAd;
    static void load(const std::string& unit, const AdRequest& request, AdLoadCallback<InterstitialAd> done);
    void show();
};

class RewardedAd : public FullScreenAd {
  public:
    using FullScreenAd::FullScreenAd;
    static void load(const std::string& unit, const AdRequest& request, AdLoadCallback<RewardedAd> done);
    /// `earned` runs (on the delivering thread) when the player has watched enough to earn the reward.
    void show(std::function<void(const AdReward&)> earned);
};

class RewardedInterstitialAd : public FullScreenAd {
  public:
    using FullScreenAd::FullScreenAd;
    static void load(const std::string& unit, const AdRequest& request,
                     AdLoadCallback<RewardedInterstitialAd> done);
    void show(std::function<void(const AdReward&)> earned);
};

class AppOpenAd : public FullScreenAd {
  public:
    using FullScreenAd::FullScreenAd;
    static void load(const std::string& unit, const AdRequest& request, AdLoadCallback<AppOpenAd> done);
    void show();
};

/// Handlers of a banner view; they run on the thread the network delivers on.
struct BannerViewEvents {
    std::function<void()> loaded;
    std::function<void(const AdError*)> failedToLoad;
    std::function<void(const AdValue&)> paid;
    std::function<void()> impressionRecorded;
    std::function<void()> clicked;
    std::function<void()> opened;
    std::function<void()> closed;
};

/// A banner view: created hidden-or-shown at a position, loaded, then shown and hidden as screens ask.
/// A view that loaded and was hidden shows again without a new load. The window draws it as a scene
/// object named after the view, kept across scene loads.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    /// A new view of `unit`; `name` names its scene object (the unit when empty). Main thread.
    static std::shared_ptr<BannerView> create(std::string unit, AdSize size, AdPosition position,
                                              std::string name = {});
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    BannerViewEvents events;

    void load(const AdRequest& request);
    void show();
    void hide();
    void setPosition(AdPosition position);
    /// Removes the view and its scene object; no event reaches its handlers any more.
    void destroy();

    const std::string& unit() const { return unit_; }
    const std::string& name() const { return name_; }
    uint64_t id() const { return id_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool visible() const { return visible_; }
    bool isLoaded() const { return loaded_; }
    bool destroyed() const { return destroyed_.load(); }
    std::string responseInfo() const { return responseInfo_; }

    // For networks.
    /// Main thread: the view now has an ad to draw.
    void markLoaded(std::string responseInfo);
    /// Calls the handler of `event` on the calling thread unless the view was destroyed.
    void deliver(AdEvent event, const AdError* error = nullptr, const AdValue& value = {});
    /// Whether the ad on the view was seen since it loaded (networks record one impression per load).
    bool impressionCounted = false;

  private:
    BannerView(std::string unit, AdSize size, AdPosition position, std::string name);
    void refresh();

    std::string unit_;
    std::string name_;
    uint64_t id_;
    AdSize size_;
    AdPosition position_;
    bool visible_ = true;
    bool loaded_ = false;
    std::atomic<bool> destroyed_{false};
    std::string responseInfo_;
};

// ---- Consent service ----

/// 0 not yet determined, 1 not required, 2 required, 3 obtained.
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
/// 0 disabled, 1 inside the EEA, 2 outside it: makes the service answer as if the device were there.
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

class ConsentInformation {
  public:
    /// Asks the service for the user's consent status; `done` (main thread) gets an error or null.
    static void update(const ConsentRequestParameters& parameters, std::function<void(const AdError*)> done);
    static bool isConsentFormAvailable();
    static ConsentStatus consentStatus();
};

class ConsentForm {
  public:
    /// Loads the form; `done` (main thread) gets the form, or null and an error.
    static void load(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done);
    /// Shows it; `done` (main thread) runs when the user has answered, with an error or null.
    void show(std::function<void(const AdError*)> done);
};

}  // namespace br
