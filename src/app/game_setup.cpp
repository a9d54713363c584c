#include "app/game_setup.h"

#include "frontend/scenes.h"
#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "scenes/build_list.h"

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
    registerScenes(runtime->scenes());
    loadScene(Scenes::Splash);
    runtime->finishPendingLoad();
    return runtime;
}

}  // namespace br
