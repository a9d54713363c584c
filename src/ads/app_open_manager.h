#pragma once
// Keeps one app-open ad loaded and shows it on request (`showAppOpen`, bound to the moments the game
// is opened or comes back to the foreground). An ad is available for four hours after it loaded; one
// on screen is never shown again, and closing or failing to show it loads the next one.
//
// The ad's events arrive on the network's thread: their handlers only log there and hand every change
// of state to the main thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/component.h"

namespace br {

class AppOpenAd;

class appOpenManager : public Component {
  public:
    /// The unit used when `TestAds` is set.
    static constexpr const char* kSampleAppOpenUnit = "test/app-open";
    /// How long a loaded ad may be shown.
    static constexpr double kAvailableSeconds = 4.0 * 3600.0;
    /// Time away in the background after which coming back shows the ad.
    static constexpr double kForegroundAwaySeconds = 60.0;

    /// The first app-open component of the run, or null.
    static appOpenManager* instance();

    /// Use the sample unit.
    bool TestAds = false;
    std::string Admob_App_Open;
    /// Show the first ad of the run once it has loaded, on the first screen, when no consent question
    /// is open or pending (the game's start).
    bool showWhenFirstLoaded = false;
    /// UTC wall clock in seconds (tests move it).
    std::function<double()> clock;

    /// An ad exists and loaded less than four hours ago.
    bool IsAdAvailable() const;
    bool isShowingAd() const { return isShowingAd_; }

    void start() override;
    /// Shows the ad after the game came back from a long time in the background.
    void update() override;

    void LoadAd();
    void ShowAdIfAvailable();
    /// Entry point for buttons and scene events.
    void showAppOpen() { ShowAdIfAvailable(); }
    void RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& ad);

  private:
    double now() const;
    bool consentSettled() const;
    void closed(const std::shared_ptr<AppOpenAd>& shown);
    void failedToOpen(const std::shared_ptr<AppOpenAd>& shown);

    std::shared_ptr<AppOpenAd> ad_;
    bool isShowingAd_ = false;
    double loadTime_ = 0.0;
    int foregroundReturnsSeen_ = 0;
    bool firstLoadHandled_ = false;
    bool firstShowPending_ = false;
    int startScene_ = -1;
};

}  // namespace br
