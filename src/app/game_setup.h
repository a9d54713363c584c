#pragma once
// What every front end does to start the game: the runtime, the build list, the splash scene.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"

namespace br {

/// `requested` when given, else br::defaultDataDir(). Empty when neither is known (a warning says the
/// save will then not outlive the run).
std::string resolveDataDir(const std::string& requested);

/// Creates the runtime with `options` (the store under options.dataDir, in memory when it is empty),
/// registers the build list and loads the splash scene (or `firstScene` when given) at once, so the
/// first frame runs it. A `firstScene` that is not in the build list stops the process with a message, and
/// so does a data directory that another copy of the game holds (exit status 1; see DataDirLock).
/// A `world` names the world the free-drive level opens; one that is not in content/worlds stops the
/// process with a message. The caller owns the runtime; it must outlive every use of the game.
/// `beforeExit`, when set, is handed each such message (without the "backroad: " prefix) before the
/// process ends, so a client of the automation protocol gets an answer rather than an end of file.
std::unique_ptr<Runtime> startGame(RuntimeOptions options, const std::string& firstScene = {},
                                   const std::string& world = {}, const std::string& at = {},
                                   const std::function<void(const std::string&)>& beforeExit = {});

/// startGame in parts, for a front end whose thread must not be held long (a page, which draws and
/// answers the player between them): each step() does the next part, in startGame's order, and
/// returns true while parts remain; take() then hands over the runtime. Refusals end the process as
/// startGame's do.
class GameStart {
  public:
    GameStart(RuntimeOptions options, std::string firstScene = {}, std::string world = {},
              std::string at = {}, std::function<void(const std::string&)> beforeExit = {});
    GameStart(const GameStart&) = delete;  // its steps hold on to it
    GameStart& operator=(const GameStart&) = delete;
    bool step();
    std::unique_ptr<Runtime> take() { return std::move(runtime_); }

  private:
    void lockDataDir(RuntimeOptions& options);
    [[noreturn]] void stop(int code, const std::string& message);

    std::unique_ptr<Runtime> runtime_;
    std::string firstScene_, world_, at_;
    std::function<void(const std::string&)> beforeExit_;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

}  // namespace br
