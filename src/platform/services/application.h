#pragma once
// The application services the game reaches through the engine: quit, open a URL, quality level,
// target frame rate, screen sleep, platform, internet reachability, identifier and version.
// State lives in the current runtime, so every fresh runtime starts from the defaults.
// Main thread only.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/runtime.h"

namespace br {

enum class RuntimePlatform { Desktop, Android };

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// Values of the sleep timeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

/// Opens a URL that already passed validation; returns whether it was handed over.
using UrlOpener = std::function<bool(std::string_view url)>;

class Application {
  public:
    /// Names of the quality levels, by index.
    static constexpr std::array<const char*, 6> kQualityNames = {"Very Low", "Low",       "Medium",
                                                                 "High",     "Very High", "Ultra"};
    static constexpr int kDefaultQualityLevel = 3;

    /// Asks the runner to end the game after the current frame.
    static void quit();
    static bool quitRequested();

    /// Hands an http:// or https:// URL (scheme in any case, non-empty host, no whitespace, control or
    /// non-ASCII characters) to the system opener as a single argument, never through a shell.
    /// Anything else is refused with a log line. Returns whether the URL was handed over.
    static bool openURL(std::string_view url);
    /// True when openURL would hand the URL over.
    static bool isOpenableUrl(std::string_view url);
    /// Replaces the system opener (tests: nothing is spawned); an empty function restores it.
    static void setUrlOpener(UrlOpener opener);

    /// Index into kQualityNames.
    static int qualityLevel();
    /// Out-of-range levels are ignored with a warning.
    static void setQualityLevel(int level);

    /// Frames per second the runner aims at; -1 (the default): the platform's own rate.
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);

    /// Seconds of inactivity before the screen dims, or a SleepTimeout value (default SystemSetting).
    static int sleepTimeout();
    static void setSleepTimeout(int timeout);

    /// From the runtime options: "android" is Android, anything else Desktop.
    static RuntimePlatform platform();

    /// Default ReachableViaLocalAreaNetwork; the setter is for tests and the automation driver.
    static NetworkReachability internetReachability();
    static void setInternetReachability(NetworkReachability reachability);

    /// The game loses its focus, as a phone app does under a full-screen ad or in the background: until
    /// every loss is given back, physics, game time, routines, delayed calls and the updates stand, game
    /// audio is paused and input reaches only what holds the focus (Runtime::holdFocus). The time scale
    /// is left alone, so what scenes set meanwhile holds afterwards. Losses count per reason.
    static void loseFocus(FocusReason reason);
    /// Gives back one loss of `reason` (a reason never lost is logged and ignored).
    static void regainFocus(FocusReason reason);
    static bool hasFocus();

    /// The window came back to the foreground after `secondsAway` seconds in the background (the window
    /// front end calls this; tests and the automation driver may too).
    static void returnedToForeground(double secondsAway);
    /// How many times the game came back to the foreground in this runtime.
    static int foregroundReturns();
    /// Seconds the game spent in the background before its last return (0 before any).
    static double lastSecondsAway();

    /// The package identifier, "com.backroad.game" unless set.
    static std::string identifier();
    static void setIdentifier(std::string id);
    /// The build's version text.
    static std::string version();
};

}  // namespace br
