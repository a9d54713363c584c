#include "app/game_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/scenes.h"
#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/sqlite_pref_store.h"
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

GameStart::GameStart(RuntimeOptions options, std::string firstScene, std::string world, std::string at,
                     std::function<void(const std::string&)> beforeExit)
    : firstScene_(std::move(firstScene)),
      world_(std::move(world)),
      at_(std::move(at)),
      beforeExit_(std::move(beforeExit)) {
    // The options move into the first step; a std::function must be copyable, so they ride on a pointer.
    auto opts = std::make_shared<RuntimeOptions>(std::move(options));
    steps_.push_back([this, opts] { lockDataDir(*opts); });
    steps_.push_back([opts, this] { runtime_ = std::make_unique<Runtime>(std::move(*opts)); });
    // A malformed content file stops the game before anything is played.
    for (auto& part : gameContentSteps(contentDir()))
        steps_.push_back([this, part = std::move(part)] {
            try {
                part();
            } catch (const ContentError& e) {
                stop(1, e.what());
            } catch (const std::exception& e) {
                // Content parsers report through ContentError; anything else still ends with a message.
                stop(1, "cannot load the content in " + contentDir() + ": " + e.what());
            }
        });
    steps_.push_back([this] {
        if (!world_.empty()) {
            const std::vector<std::string> names = worldNames();
            if (std::find(names.begin(), names.end(), world_) == names.end()) {
                std::string list;
                for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
                stop(2, "--world: no world named '" + world_ + "' (the worlds are " + list + ")");
            }
            setFreeDriveWorld(world_);
            setFreeDriveMarker(at_);
        }
        registerScenes(runtime_->scenes());
        applyStoredControlScheme();
        applyStoredPadSettings();
    });
    steps_.push_back([this] {
        if (firstScene_.empty()) {
            loadScene(Scenes::Splash);
        } else if (!runtime_->scenes().loadScene(firstScene_)) {
            std::string names;
            for (int i = 0; i < runtime_->scenes().sceneCountInBuild(); ++i)
                names += (i ? ", " : "") + runtime_->scenes().nameOf(i);
            stop(2, "--scene: no scene named '" + firstScene_ + "' (the scenes are " + names + ")");
        }
        runtime_->finishPendingLoad();
    });
    steps_.push_back([this] {
        // The ad manager lives in the first scene of the run, whichever that is, and stays.
        buildAdsManager();
        buildAdCompanions(firstScene_.empty());
    });
}

bool GameStart::step() {
    if (next_ < steps_.size()) steps_[next_++]();
    return next_ < steps_.size();
}

// Every refusal to start ends here: one line on stderr (and to the automation client), then the exit.
void GameStart::stop(int code, const std::string& message) {
    std::fprintf(stderr, "backroad: %s\n", message.c_str());
    if (beforeExit_) beforeExit_(message);
    runtime_.reset();
    std::exit(code);
}

void GameStart::lockDataDir(RuntimeOptions& options) {
    // One game per data directory: a second copy would show stale values and overwrite the first's
    // writes. It stops here, before it shows anything that it could not keep.
    if (!options.dataDir.empty() && !options.dataDirLock && ensureDir(options.dataDir)) {
        DataDirLock::Result lock = DataDirLock::acquire(options.dataDir);
        if (lock.inUse) {
            stop(1, "another copy of the game is using the data directory " + options.dataDir + " (" +
                        lock.why +
                        "); close it first, or start this copy with its own directory (--data-dir DIR)");
        }
        if (!lock.lock) {
            // Without the lock nothing stops a second copy from writing the same file: read the save
            // but write nothing to it.
            std::fprintf(
                stderr,
                "backroad: cannot lock the data directory %s (%s); playing from memory with the "
                "saved progress, changes are not kept: make the directory writable (and its 'lock' a "
                "plain file), or start with another --data-dir DIR\n",
                options.dataDir.c_str(), lock.why.c_str());
            options.store = SqlitePrefStore::openReadOnly(options.dataDir + "/prefs.db",
                                                          "the data directory cannot be locked");
        }
        options.dataDirLock = std::move(lock.lock);
    }
}

std::unique_ptr<Runtime> startGame(RuntimeOptions options, const std::string& firstScene,
                                   const std::string& world, const std::string& at,
                                   const std::function<void(const std::string&)>& beforeExit) {
    GameStart start(std::move(options), firstScene, world, at, beforeExit);
    while (start.step()) {
    }
    return start.take();
}

}  // namespace br
