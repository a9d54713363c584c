#include "app/game_setup.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/scenes.h"
#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "scenes/build_list.h"
#include "scenes/game_content.h"

namespace br {

std::string resolveDataDir(const std::string& requested) {
    if (!requested.empty()) return requested;
    std::string dir = defaultDataDir();
    if (dir.empty())
        Log::warning("no data directory known (set HOME or pass --data-dir): progress is not saved");
    return dir;
}

std::unique_ptr<Runtime> startGame(RuntimeOptions options) {
    auto runtime = std::make_unique<Runtime>(std::move(options));
    // A malformed content file stops the game before anything is played.
    try {
        loadGameContent(contentDir());
    } catch (const ContentError& e) {
        std::fprintf(stderr, "backroad: %s\n", e.what());
        runtime.reset();
        std::exit(1);
    }
    registerScenes(runtime->scenes());
    loadScene(Scenes::Splash);
    runtime->finishPendingLoad();
    return runtime;
}

}  // namespace br
