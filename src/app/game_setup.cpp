#include "app/game_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/scenes.h"
#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/data_dir_lock.h"
#include "scenes/ad_companions.h"
#include "scenes/ads_setup.h"
#include "scenes/build_list.h"
#include "scenes/free_drive_level.h"
#include "scenes/game_content.h"
#include "scenes/world_content.h"

namespace br {

std::string resolveDataDir(const std::string& requested) {
    if (!requested.empty()) return requested;
    std::string dir = defaultDataDir();
    if (dir.empty())
        Log::warning("no data directory known (set HOME or pass --data-dir): progress is not saved");
    return dir;
}

std::unique_ptr<Runtime> startGame(RuntimeOptions options, const std::string& firstScene,
                                   const std::string& world, const std::string& at) {
    // One game per data directory: a second copy would show stale values and overwrite the first's
    // writes. It stops here, before it shows anything that it could not keep.
    if (!options.dataDir.empty() && !options.dataDirLock && ensureDir(options.dataDir)) {
        DataDirLock::Result lock = DataDirLock::acquire(options.dataDir);
        if (lock.inUse) {
            std::fprintf(stderr,
                         "backroad: another copy of the game is using the data directory %s (%s); close it "
                         "first, or start this copy with its own directory (--data-dir DIR)\n",
                         options.dataDir.c_str(), lock.why.c_str());
            std::exit(1);
        }
        options.dataDirLock = std::move(lock.lock);
    }
    auto runtime = std::make_unique<Runtime>(std::move(options));
    // A malformed content file stops the game before anything is played.
    try {
        loadGameContent(contentDir());
    } catch (const ContentError& e) {
        std::fprintf(stderr, "backroad: %s\n", e.what());
        runtime.reset();
        std::exit(1);
    } catch (const std::exception& e) {
        // Content parsers report through ContentError; anything else still ends with a message.
        std::fprintf(stderr, "backroad: cannot load the content in %s: %s\n", contentDir().c_str(), e.what());
        runtime.reset();
        std::exit(1);
    }
    if (!world.empty()) {
        const std::vector<std::string> names = worldNames();
        if (std::find(names.begin(), names.end(), world) == names.end()) {
            std::string list;
            for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
            std::fprintf(stderr, "backroad: --world: no world named '%s' (the worlds are %s)\n",
                         world.c_str(), list.c_str());
            runtime.reset();
            std::exit(2);
        }
        setFreeDriveWorld(world);
        setFreeDriveMarker(at);
    }
    registerScenes(runtime->scenes());
    applyStoredControlScheme();
    applyStoredPadSettings();
    if (firstScene.empty()) {
        loadScene(Scenes::Splash);
    } else if (!runtime->scenes().loadScene(firstScene)) {
        std::string names;
        for (int i = 0; i < runtime->scenes().sceneCountInBuild(); ++i)
            names += (i ? ", " : "") + runtime->scenes().nameOf(i);
        std::fprintf(stderr, "backroad: --scene: no scene named '%s' (the scenes are %s)\n",
                     firstScene.c_str(), names.c_str());
        runtime.reset();
        std::exit(2);
    }
    runtime->finishPendingLoad();
    // The ad manager lives in the first scene of the run, whichever that is, and stays.
    buildAdsManager();
    buildAdCompanions(firstScene.empty());
    return runtime;
}

}  // namespace br
