/*
 * Turns the command line into one set of options or one error text, and holds the help text. The
 * arguments are read in a single pass that splits each into a flag and an optional value and
 * stores what it says, with small helper functions checking frame rates, seconds and counts. Rules
 * that involve several flags are checked after the pass, so the order of the flags does not matter
 * to them. They use the set of flags seen to tell a typed option from a default. The first fault
 * ends the parse with a message and no options.
 */
#include "app/app_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

namespace br {
namespace {

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Accepts whole numbers from 1 to kMaxFps and writes out only on success. from_chars takes no
// leading space or plus sign, and end must reach the end of the text: "60x" stops at the x and is
// refused.
bool parseFps(std::string_view text, int& out, std::string& error) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size()) {
        error = "--fps expects a whole number of frames per second, got " + quoted(text);
        return false;
    }
    // A number too large for long long sets ec while value keeps its 0. It must be caught here,
    // before the test for value <= 0 would call it not positive.
    if (ec == std::errc::result_out_of_range || value > kMaxFps) {
        error = "--fps must be at most " + std::to_string(kMaxFps) + ", got " + quoted(text);
        return false;
    }
    if (value <= 0) {
        error = "--fps must be positive, got " + quoted(text);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Takes fractions and 0, up to kMaxSeconds. from_chars also reads "inf" and "nan" as numbers,
// which is why isfinite is needed: a nan would pass the range test below, as both comparisons are
// false for it.
bool parseSeconds(std::string_view text, double& out, std::string& error) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        error = "--seconds expects a number of seconds, got " + quoted(text);
        return false;
    }
    if (value < 0.0 || value > kMaxSeconds) {
        error = "--seconds must lie between 0 and " + std::to_string(static_cast<long long>(kMaxSeconds)) +
                ", got " + quoted(text);
        return false;
    }
    out = value;
    return true;
}

// A whole number of `what` between lo and hi, for the flag `flag`.
bool parseCount(std::string_view flag, std::string_view what, std::string_view text, int lo, int hi, int& out,
                std::string& error) {
    // Bad text and a number out of range get different messages: --frames abc is told that a whole
    // number of frames is expected, --frames 0 that the number must lie between 1 and the maximum.
    // Overflow counts as out of range. out is written only on success, and lo and hi are ints, so
    // the cast loses nothing.
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size()) {
        error =
            std::string(flag) + " expects a whole number of " + std::string(what) + ", got " + quoted(text);
        return false;
    }
    if (ec == std::errc::result_out_of_range || value < lo || value > hi) {
        error = std::string(flag) + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi) +
                ", got " + quoted(text);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

}  // namespace

// args must not include the program name, which would be refused as an unexpected argument. When
// the result is nullopt, error holds the message.
std::optional<AppOptions> parseArgs(std::span<const std::string_view> args, std::string& error) {
    AppOptions o;
    std::set<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view flag = arg;
        std::optional<std::string_view> inlineValue;
        // Splits at the first equals sign, and only for two-dash options: --data-dir=a=b gives the
        // flag --data-dir and the value a=b. An equals sign in a value that is its own argument is
        // not touched.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            flag = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // A new option needs an entry here or in isFlag, a branch in the chain below and a line in
        // usage. Left out of both lists it is refused as unknown; listed without a branch it is
        // accepted and ignored.
        const bool takesValue = flag == "--fps" || flag == "--data-dir" || flag == "--seconds" ||
                                flag == "--platform" || flag == "--width" || flag == "--height" ||
                                flag == "--screenshot" || flag == "--frames" || flag == "--scene" ||
                                flag == "--click" || flag == "--layout" || flag == "--world" ||
                                flag == "--at" || flag == "--ads-report" || flag == "--ads-soak" ||
                                flag == "--quality" || flag == "--shrink" || flag == "--render-scale";
        const bool isFlag = takesValue || flag == "--headless" || flag == "--automation" ||
                            flag == "--help" || flag == "-h" || flag == "--fullscreen" ||
                            flag == "--pass-times";
        if (!isFlag) {
            error =
                arg.starts_with("-") ? "unknown option " + quoted(arg) : "unexpected argument " + quoted(arg);
            return std::nullopt;
        }
        // insert runs before the exceptions are tested, so seen also records the two repeatable
        // flags. Both ways of writing a value count as the same flag: --fps=30 --fps 60 is given
        // twice.
        if (!seen.insert(std::string(flag)).second && flag != "--click" && flag != "--ads-report") {
            error = std::string(flag) + " given twice";
            return std::nullopt;
        }
        if (!takesValue && inlineValue) {
            error = std::string(flag) + " takes no value";
            return std::nullopt;
        }
        std::string_view value;
        if (takesValue) {
            // An inline value may be empty: --scene= passes here with an empty text and is refused
            // by the option's own branch, with a message that fits it.
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like and steps past it, so the loop
                // does not read it as a flag. That lets --seconds -1 reach the range check in
                // parseSeconds.
                value = args[++i];
            } else {
                error = std::string(flag) + " needs a value";
                return std::nullopt;
            }
        }
        if (flag == "--headless") {
            // The automation driver runs headless too, so "--headless --automation" means automation.
            if (o.mode != RunMode::Automation) o.mode = RunMode::Headless;
            o.modeGiven = true;
            o.headless = true;
        } else if (flag == "--automation") {
            // Set without a condition, so automation wins over an earlier --headless, while
            // o.headless stays true. Both orders of the two flags thus end with the same mode and
            // the same headless mark.
            o.mode = RunMode::Automation;
            o.modeGiven = true;
        } else if (flag == "--platform") {
            if (value != "desktop" && value != "android") {
                error = "--platform expects android or desktop, got " + quoted(value);
                return std::nullopt;
            }
            o.platform = std::string(value);
        } else if (flag == "--help" || flag == "-h") {
            // Only noted here: the rest of the line is still parsed, and a fault in it still makes
            // the parse fail.
            o.help = true;
        } else if (flag == "--fps") {
            if (!parseFps(value, o.fps, error)) return std::nullopt;
        } else if (flag == "--ads-report") {
            if (value.empty()) {
                error = "--ads-report needs the name of an analytics file, got an empty text";
                return std::nullopt;
            }
            o.adsReport.emplace_back(value);
        } else if (flag == "--ads-soak") {
            // Fractions are allowed, so 0.5 is half a minute, but unlike --seconds a length of 0
            // is refused.
            double m = 0.0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), m);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
                !std::isfinite(m) || m <= 0.0 || m > kMaxSoakMinutes) {
                error = "--ads-soak expects minutes of play above 0 and at most " +
                        std::to_string(static_cast<int>(kMaxSoakMinutes)) + ", got " + quoted(value);
                return std::nullopt;
            }
            o.adsSoakMinutes = m;
            // Replaces a mode set earlier, even automation. The check after the loop therefore
            // asks seen, not o.mode, whether --automation was given.
            o.mode = RunMode::Headless;
            o.modeGiven = true;
        } else if (flag == "--seconds") {
            double s = 0.0;
            if (!parseSeconds(value, s, error)) return std::nullopt;
            o.seconds = s;
        } else if (flag == "--data-dir") {
            if (value.empty()) {
                error = "--data-dir needs a directory, got an empty text";
                return std::nullopt;
            }
            o.dataDir = std::string(value);
        } else if (flag == "--width") {
            if (!parseCount(flag, "pixels", value, kMinWindowPixels, kMaxWindowPixels, o.window.width, error))
                return std::nullopt;
        } else if (flag == "--height") {
            if (!parseCount(flag, "pixels", value, kMinWindowPixels, kMaxWindowPixels, o.window.height,
                            error))
                return std::nullopt;
        } else if (flag == "--frames") {
            if (!parseCount(flag, "frames", value, 1, kMaxScreenshotFrames, o.window.frames, error))
                return std::nullopt;
        } else if (flag == "--shrink") {
            if (!parseCount(flag, "times", value, 1, kMaxShrink, o.window.shrink, error)) return std::nullopt;
        } else if (flag == "--fullscreen") {
            o.window.fullscreen = true;
        } else if (flag == "--pass-times") {
            o.window.passTimes = true;
        } else if (flag == "--render-scale") {
            // strtod needs a terminated string, which a string_view does not promise, so the value
            // is copied first.
            const std::string text(value);
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // The range test is written as a negation so that nan, for which both comparisons are
            // false, is refused too.
            if (text.empty() || end != text.c_str() + text.size() || !(v >= 0.5 && v <= 1.0)) {
                error = "--render-scale needs a share of the screen from 0.5 to 1, got " + quoted(value);
                return std::nullopt;
            }
            o.window.renderScale = static_cast<float>(v);
        } else if (flag == "--quality") {
            if (value == "low")
                o.quality = 1;
            else if (value == "medium")
                o.quality = 3;
            else if (value == "high")
                o.quality = 4;
            else {
                error = "--quality needs low, medium or high, got " + quoted(value);
                return std::nullopt;
            }
        } else if (flag == "--world") {
            if (value.empty()) {
                error = "--world needs a world name, got an empty text";
                return std::nullopt;
            }
            o.world = std::string(value);
        } else if (flag == "--at") {
            if (value.empty()) {
                error = "--at needs the name of a marker, got an empty text";
                return std::nullopt;
            }
            o.at = std::string(value);
        } else if (flag == "--screenshot" || flag == "--scene" || flag == "--layout") {
            // Three options share this branch, as each takes a text that may not be empty. The
            // nested choice below picks the field, with --screenshot as the last case. The checks
            // after the loop depend on this refusal: they read an empty screenshot or scene as an
            // option that was not given.
            if (value.empty()) {
                error = std::string(flag) +
                        (flag == "--scene" ? " needs a scene name" : " needs a file name") +
                        ", got an empty text";
                return std::nullopt;
            }
            (flag == "--scene"    ? o.scene
             : flag == "--layout" ? o.window.layout
                                  : o.window.screenshot) = std::string(value);
        } else if (flag == "--click") {
            // The count is tested before the name is added, so exactly kMaxClicks names fit.
            if (value.empty() || o.window.clicks.size() >= kMaxClicks) {
                error = value.empty() ? "--click needs the name of a button, got an empty text"
                                      : "--click given more than " + std::to_string(kMaxClicks) + " times";
                return std::nullopt;
            }
            o.window.clicks.emplace_back(value);
        }
    }
    if (o.modeGiven) {
        // The automation's own window takes a size; its pictures come through the protocol instead.
        const bool automationWindow = o.mode == RunMode::Automation && !o.headless;
        const std::set<std::string_view> sizeFlags = {"--width", "--height", "--fullscreen"};
        for (const char* windowOnly : {"--width", "--height", "--fullscreen", "--screenshot", "--frames",
                                       "--shrink", "--click", "--layout", "--render-scale", "--pass-times"}) {
            // Skips what was not given and, when automation has its own window, the three size
            // flags. So --automation --width 800 passes, --automation --shrink 2 is refused, and
            // --headless --automation --width 800 is refused as well, since there is no window to
            // size.
            if (!seen.count(windowOnly) || (automationWindow && sizeFlags.count(windowOnly))) continue;
            error = std::string(windowOnly) + " applies to the window only; it does not go with " +
                    (automationWindow ? "--automation, whose window takes only --width, --height and "
                                        "--fullscreen (pictures come from its screenshot command)"
                     : o.mode == RunMode::Automation ? "--headless --automation"
                                                     : "--headless");
            return std::nullopt;
        }
    }
    // Runs after the mode check, so --headless --frames 5 is told about the window first.
    for (const char* shotOnly : {"--frames", "--layout", "--shrink"})
        if (seen.count(shotOnly) && o.window.screenshot.empty()) {
            error = std::string(shotOnly) + " applies only with --screenshot";
            return std::nullopt;
        }
    if (!o.at.empty() && o.world.empty()) {
        error = "--at applies only with --world";
        return std::nullopt;
    }
    // A world alone implies the free-drive scene; a scene named with --scene is kept.
    if (!o.world.empty() && o.scene.empty()) o.scene = "FreeDrive";
    // Set only when --fps was typed, since o.fps alone cannot tell a typed 60 from the default 60.
    // With --fps 50 the step is 1.0 / 50 = 0.02 s; the integer division 1 / 50 would give 0.
    // parseFps has already ruled out a division by zero.
    if (seen.count("--fps")) o.window.fixedStep = 1.0 / o.fps;
    if (o.adsSoakMinutes && (seen.count("--automation") || o.seconds)) {
        error = "--ads-soak runs on its own; it does not go with --automation or --seconds";
        return std::nullopt;
    }
    if (o.mode == RunMode::Automation && o.seconds) {
        error = "--seconds does not apply with --automation (the commands say how long to run)";
        return std::nullopt;
    }
    return o;
}

// The limits in this text are written out, not built from the constants that the parser checks, so
// a changed limit has to be changed in both places. Adjacent literals join into one string, so
// each help line needs its own line break at the end.
std::string usage() {
    return "usage: backroad [--headless] [--automation] [--fps N] [--data-dir DIR] [--seconds S]\n"
           "                [--platform android|desktop] [--scene NAME] [--world NAME [--at MARKER]]\n"
           "                [--quality Q] [--render-scale S] [--pass-times] [--fullscreen]\n"
           "                [--width W] [--height H]\n"
           "                [--screenshot FILE [--frames N] [--layout F] [--shrink N]]\n"
           "                [--click BUTTON]... [--ads-soak MINUTES] [--ads-report FILE]...\n"
           "  (no mode)       play in a window; without a display, headless with a note\n"
           "  --headless      run the frame loop without a window\n"
           "  --automation    driven by JSON commands on stdin (see docs/automation.md), every frame shown\n"
           "                  in a window (--width, --height, --fullscreen); with --headless, or without\n"
           "                  a display, headless\n"
           "  --fps N         frames per second of game time, 1 to 1000 (default 60); in the window, each\n"
           "                  frame then advances exactly 1/N s (default: the time it took)\n"
           "  --data-dir DIR  where the save is kept (default: the user's data directory)\n"
           "  --seconds S     stop after S seconds of frame time (default: run until the game quits)\n"
           "  --platform P    the platform the game believes it runs on: android or desktop (default)\n"
           "  --scene NAME    start in this scene instead of the splash (MainMenu, PlayerSelection, ...)\n"
           "  --world NAME    free drive in a world of content/worlds (countryside, jungle, racetrack,\n"
           "                  desert, snow, ...)\n"
           "  --at MARKER     with --world, start at this marker of the world (\"pickup\", \"main road\n"
           "                  bridge\", ...) instead of the spawn\n"
           "  --quality Q     graphics quality for this run: low, medium or high (not stored)\n"
           "  --render-scale S  draw the 3D scene at S (0.5 to 1) of the window's resolution along each\n"
           "                  axis, whatever frames take (default: the quality's scale, lowered to hold\n"
           "                  60 frames a second; 1 in screenshot runs)\n"
           "  --pass-times    time each pass of the 3D scene (waiting for the GPU after each) and print\n"
           "                  the means with the frame time of a screenshot run\n"
           "  --fullscreen    the window fills the screen\n"
           "  --width W       window width in pixels, 64 to 16384 (default 1280)\n"
           "  --height H      window height in pixels, 64 to 16384 (default 720)\n"
           "  --screenshot F  render N frames in the window, write the last one to the PNG file F, quit\n"
           "  --frames N      frames to render before the screenshot, 1 to 100000 (default 60)\n"
           "  --layout FILE   with --screenshot, also write where each widget was drawn (JSON)\n"
           "  --shrink N      with --screenshot, write it N times smaller (N x N pixels averaged), 1 to 16\n"
           "  --click BUTTON  in the window, click the named button where it is drawn, once it is on top\n"
           "                  (repeatable: in order, at least 10 frames apart; --frames then counts from\n"
           "                  the last click; BUTTON? clicks only if it shows within 6 s, as an ad may not)\n"
           "  --ads-soak M    play menus and levels headless for M minutes of game time on the simulated\n"
           "                  ad networks of content/ads.json, then print the ads funnel of the run\n"
           "  --ads-report F  print the ads funnel of the analytics log F (repeatable: several runs) and "
           "exit\n"
           "  --help          show this text\n";
}

}  // namespace br
