#pragma once
// Values shared by the ads SDK facades, the networks behind them and the game's ad manager.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace br {

/// Where a banner sits on screen, as the ads SDK numbers its positions.
enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};

/// A banner size in pixels of a 360 x 640 phone screen held upright; the window scales it with the screen.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize banner() { return {320, 50}; }
    static constexpr AdSize mediumRectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

/// The kinds of ad the networks serve.
enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner };
const char* toString(AdFormat format);

/// Why a load or show went wrong. `code` is the network's own number; `message` says it in words.
struct AdError {
    int code = 0;
    std::string message;
    /// "code N: message", the text the ad manager logs.
    std::string text() const;
};

/// Error codes of the simulated and scripted networks (the facades pass any code through).
namespace ad_error {
inline constexpr int kInternal = 0;
inline constexpr int kNoFill = 3;
inline constexpr int kExpired = 4;
inline constexpr int kAlreadyShown = 5;
inline constexpr int kNotReady = 6;
inline constexpr int kShowFailed = 7;
}  // namespace ad_error

/// Revenue reported by a paid event: micros of `currencyCode`.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode = "USD";
};

/// What a rewarded ad says the player earned.
struct AdReward {
    double amount = 0.0;
    std::string type;
};

/// State of one mediation adapter after start-up: 1 ready, 0 not ready.
enum class AdapterState { NotReady = 0, Ready = 1 };
struct AdapterStatus {
    AdapterState state = AdapterState::NotReady;
    std::string description;
};
/// Adapter class name to status, in the order the SDK reports them.
using AdapterStatusMap = std::vector<std::pair<std::string, AdapterStatus>>;

/// Events of full-screen ads and banner views, as the funnel counts them.
enum class AdEvent { Loaded, FailedToLoad, Paid, Impression, Clicked, Opened, Closed, FailedToOpen };
const char* toString(AdEvent event);

}  // namespace br
