#pragma once
// The command line of the backroad executable.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_runner.h"

namespace br {

/// Which front end runs the game. The automation driver and the window join here.
enum class RunMode { Headless, Automation };

struct AppOptions {
    RunMode mode = RunMode::Headless;
    /// False when no mode flag was given (the default front end is then chosen, with a note).
    bool modeGiven = false;
    /// --headless given: no window, also for --automation (which otherwise shows its frames in one).
    bool headless = false;
    /// Frames per second of game time; each frame advances 1/fps s. In the window only when given
    /// (`window.fixedStep`); there frames otherwise advance by the real time they took.
    int fps = 60;
    /// Where the save lives; empty: the default data directory.
    std::string dataDir;
    /// Stop after this many seconds of frame time; none: run until the game quits.
    std::optional<double> seconds;
    /// What the runtime reports as the platform: "desktop" or "android".
    std::string platform = "desktop";
    /// --help: print the usage and exit.
    bool help = false;

    /// --ads-report FILE (repeatable): print the ads funnel of these analytics logs and exit.
    std::vector<std::string> adsReport;
    /// --ads-soak MINUTES: play the menus and levels headless for this many minutes of game time with the
    /// simulated ad networks, then print the funnel of the run.
    std::optional<double> adsSoakMinutes;

    /// --scene NAME: start in this scene of the build list instead of the splash.
    std::string scene;
    /// --world NAME: free drive in this world of content/worlds (the FreeDrive scene unless --scene says).
    std::string world;
    /// --at MARKER (with --world): start free drive at this marker of the world instead of "spawn".
    std::string at;
    /// --quality low|medium|high: the quality level for this run (Application's level 1, 3 or 4), not
    /// stored; none: the level the game would choose.
    std::optional<int> quality;
    /// The window, the front end when no mode flag is given: --width, --height, --fullscreen,
    /// --screenshot, --frames, --shrink, --layout, --click, and --fps. The automation's window takes
    /// --width, --height and --fullscreen.
    WindowOptions window;
};

inline constexpr int kMaxFps = 1000;
inline constexpr int kMinWindowPixels = 64;
inline constexpr int kMaxWindowPixels = 16384;
inline constexpr int kMaxScreenshotFrames = 100000;
inline constexpr int kMaxShrink = 16;
inline constexpr size_t kMaxClicks = 64;
/// Longest --seconds accepted: far beyond any session, small enough to count frames exactly.
inline constexpr double kMaxSeconds = 1e7;
/// Longest ads soak: a day of play.
inline constexpr double kMaxSoakMinutes = 24 * 60;

/// Parses the arguments after the program name. On a bad argument returns nothing and sets `error` to
/// a message that names the argument and what was expected.
std::optional<AppOptions> parseArgs(std::span<const std::string_view> args, std::string& error);

/// The usage text, one option a line.
std::string usage();

}  // namespace br
