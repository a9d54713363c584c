// backroad: parses the command line and hands the game to the chosen front end.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "ads/ads_funnel.h"
#include "app/ads_soak.h"
#include "app/app_options.h"
#include "app/automation.h"
#include "app/automation_window.h"
#include "app/game_setup.h"
#include "app/headless_runner.h"
#include "app/window_runner.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/services/application.h"
#include "scenes/ads_content.h"

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onSignal(int sig) {
    // The frame loop looks at the flag between frames; a scene being built (a large world) would keep it
    // waiting, and every write is already on disk, so end at once.
    if (br::sceneLoadInProgress()) _exit(128 + sig);
    g_interrupted.store(true);
}

// The runtime of the game, with the quality the command line asked for.
std::unique_ptr<br::Runtime> start(br::RuntimeOptions ro, const br::AppOptions& options,
                                   const br::RefuseStart& refuse = {}) {
    auto runtime = br::startGame(std::move(ro), options.scene, options.world, options.at, refuse);
    if (options.quality) br::Application::setQualityLevel(*options.quality);
    return runtime;
}

br::RuntimeOptions runtimeOptions(const br::AppOptions& options) {
    br::RuntimeOptions ro;
    ro.dataDir = br::resolveDataDir(options.dataDir);
    ro.platform = options.platform;
    return ro;
}

int runHeadlessMode(const br::AppOptions& options) {
    auto runtime = start(runtimeOptions(options), options);
    if (options.adsSoakMinutes) {
        br::AdsSoakOptions so;
        so.minutes = *options.adsSoakMinutes;
        so.fps = options.fps;
        so.clickRate = br::adsContent().soakClickRate;
        so.seed = br::adsContent().simulated.seed;
        so.interrupted = &g_interrupted;
        return br::runAdsSoakCommand(*runtime, so, std::cout);
    }
    br::HeadlessOptions ho;
    ho.fps = options.fps;
    ho.seconds = options.seconds;
    ho.interrupted = &g_interrupted;
    if (!options.seconds) {
        // Nothing will be shown and nothing ends the run but the game or Ctrl-C: no use spinning a core.
        ho.realTime = true;
        std::fprintf(
            stderr,
            "backroad: headless without --seconds runs at real time (%d frames a second) until the game "
            "quits or Ctrl-C; --seconds S runs S seconds of game time as fast as the machine allows, "
            "--automation drives it\n",
            options.fps);
    }
    br::runHeadless(*runtime, ho);
    return 0;
}

int runAutomationMode(const br::AppOptions& options) {
    // The driver waits on stdin between commands, where a stop flag is never looked at: let Ctrl-C end
    // the process (every write is already on disk).
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    br::RuntimeOptions ro = runtimeOptions(options);
    br::AutomationOptions ao;
    ao.fps = options.fps;
    bool window = !options.headless;
    if (window) {
        std::string why;
        if (!br::canOpenWindow(&why)) {
            std::fprintf(stderr, "backroad: %s, so automation runs headless (--headless skips this note)\n",
                         why.c_str());
            window = false;
        }
    }
    std::function<std::unique_ptr<br::AutomationFrontEnd>(br::Runtime&)> frontEnd;
    if (window)
        frontEnd = [&](br::Runtime& runtime) {
            auto w = br::openAutomationWindow(runtime, options.window);
            // A window that would not open after all: the session goes on headless.
            if (!w) br::Log::warning("automation: the window did not open; running headless");
            return w;
        };
    return br::runAutomationOnStdio(
        [&](const br::RefuseStart& refuse) { return start(std::move(ro), options, refuse); }, ao, frontEnd);
}

int runWindowMode(const br::AppOptions& options) {
    std::string why;
    if (!br::canOpenWindow(&why)) {
        if (!options.window.screenshot.empty()) {
            std::fprintf(stderr, "backroad: cannot take a screenshot: %s\n", why.c_str());
            return 1;
        }
        std::fprintf(stderr, "backroad: %s, so running headless instead (--headless skips this note)\n",
                     why.c_str());
        return runHeadlessMode(options);
    }
    auto runtime = start(runtimeOptions(options), options);
    br::WindowOptions wo = options.window;
    wo.seconds = options.seconds;
    wo.interrupted = &g_interrupted;
    return br::runWindow(*runtime, wo);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    auto options = br::parseArgs(args, error);
    if (!options) {
        std::fprintf(stderr, "backroad: %s\n%s", error.c_str(), br::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(br::usage().c_str(), stdout);
        return 0;
    }
    if (!options->adsReport.empty()) return br::runAdsReport(options->adsReport, std::cout, std::cerr);
    // Ctrl-C ends the run after the current frame; every write is already on disk.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    if (!options->modeGiven) return runWindowMode(*options);
    switch (options->mode) {
        case br::RunMode::Headless:
            return runHeadlessMode(*options);
        case br::RunMode::Automation:
            return runAutomationMode(*options);
    }
    return 0;
}
