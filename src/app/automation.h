#pragma once
// The automation driver: testers and end-to-end tests drive the real game through it. It reads one JSON
// command per line and answers each with one JSON object per line; see docs/automation.md for the
// protocol. It runs the runtime's frames itself, at a fixed frame time, as fast as the machine allows,
// headless or in a window that shows every frame (see AutomationFrontEnd).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/services/analytics.h"

namespace br {

class Runtime;
class GameObject;
class Request;

inline constexpr int kAutomationProtocol = 1;

struct AutomationOptions {
    /// Frames per second of game time: every frame advances the game by 1/fps seconds. Values that are
    /// not finite or not positive fall back to 60.
    double fps = 60.0;
    /// Most frames one command may run (one hour of game at 60 fps); longer runs are split by the client.
    int64_t maxFramesPerCommand = 216000;
    /// Longest command line in bytes; longer lines are answered with an error and skipped.
    size_t maxLineBytes = 1 << 20;
};

/// The log lines and analytics events the driver reports through "logs" and "events", captured from
/// construction on (create one before the game starts to include start-up). Thread-safe; the log is
/// bounded, keeping the newest lines.
class AutomationCapture {
  public:
    static constexpr size_t kMaxLogLines = 10000;
    AutomationCapture() = default;
    AutomationCapture(const AutomationCapture&) = delete;
    AutomationCapture& operator=(const AutomationCapture&) = delete;

    /// Lines since the previous call; `dropped` is how many older ones did not fit.
    std::vector<LogLine> takeLogs(size_t& dropped) { return log_.take(&dropped); }
    /// Event names since the previous call.
    std::vector<std::string> takeEvents() { return events_.take(); }

  private:
    LogCapture log_{kMaxLogLines};
    AnalyticsCapture events_;
};

/// Where the driver's frames are shown. The default shows them nowhere (headless); the window's draws each
/// frame and can write the last one as a picture.
class AutomationFrontEnd {
  public:
    virtual ~AutomationFrontEnd() = default;
    /// Before each frame the driver runs.
    virtual void beforeFrame() {}
    /// After the last frame a command ran (the window shows it now).
    virtual void framesDone() {}
    /// Writes the frame drawn last as an RGB PNG at `path` and sets `size` to its pixels; false with `why`
    /// when there is none.
    virtual bool screenshot(const std::string& path, int& width, int& height, std::string& why);
};

class AutomationDriver {
  public:
    /// Drives `runtime`, which must be the current runtime and outlive the driver. Without `capture`,
    /// log lines and events are captured from construction on; without `frontEnd`, headless.
    explicit AutomationDriver(Runtime& runtime, AutomationOptions options = {},
                              std::unique_ptr<AutomationCapture> capture = nullptr,
                              std::unique_ptr<AutomationFrontEnd> frontEnd = nullptr);
    ~AutomationDriver();
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;

    /// Carries out one command line and returns the answer: one JSON object, without a newline.
    /// Never throws; bad input gets {"ok":false,"error":...} and leaves the game as it was.
    std::string handleLine(std::string_view line);
    /// The same for a parsed command.
    nlohmann::ordered_json handle(const nlohmann::json& command);

    /// True once "quit" was asked or the game asked to quit; the client gets no further answers.
    bool finished() const { return finished_; }

    /// Reads command lines from `in` until end of input or quit and writes one answer line to `out` for
    /// each (flushed at once). Returns the process exit code: 0, or 1 when `out` failed.
    int run(std::istream& in, std::ostream& out);

    /// Frames run since the driver started.
    uint64_t framesRun() const { return framesRun_; }

  private:
    using Answer = nlohmann::ordered_json;

    Answer dispatch(const nlohmann::json& command);
    /// Runs up to `frames` frames, stopping early when the game asks to quit.
    void step(int64_t frames);
    /// Frames that `seconds` of game time take, rounded up.
    int64_t framesFor(double seconds) const;
    double maxSeconds() const;
    std::string framesHint() const;
    Answer progress(Answer answer);
    /// The object a command names through "name" or "path"; `what` describes it for messages.
    GameObject* target(const Request& r, std::string& what) const;

    Answer hello(const Request& r);
    Answer stepCmd(const Request& r);
    Answer wait(const Request& r);
    Answer waitFor(const Request& r);
    Answer scene(const Request& r);
    Answer find(const Request& r);
    Answer click(const Request& r);
    Answer slide(const Request& r);
    Answer tree(const Request& r);
    Answer pref(const Request& r);
    Answer setPref(const Request& r);
    Answer events(const Request& r);
    Answer logs(const Request& r);
    Answer key(const Request& r);
    Answer touch(const Request& r);
    Answer tap(const Request& r);
    Answer mouse(const Request& r);
    Answer axis(const Request& r);
    Answer move(const Request& r);
    Answer timescale(const Request& r);
    Answer quit(const Request& r);
    Answer listen(const Request& r);
    /// The file a command's `field` names (or `fallback`), under the data directory: a relative path
    /// with `extension` and no "..", its folders made. Throws RequestError otherwise.
    std::filesystem::path dataFile(const Request& r, std::string_view field, const std::string& fallback,
                                   std::string_view extension, std::string_view example) const;
    Answer screenshot(const Request& r);

    Runtime& runtime_;
    AutomationOptions options_;
    double frameSeconds_;
    bool finished_ = false;
    uint64_t framesRun_ = 0;
    std::unique_ptr<AutomationCapture> capture_;
    std::unique_ptr<AutomationFrontEnd> frontEnd_;

    struct Command {
        const char* name;
        Answer (AutomationDriver::*handler)(const Request&);
    };
    static const Command kCommands[];
};

/// Starts the game with `start` and drives it from the process's standard input and output. Answers go
/// to a private copy of stdout, and stdout itself is pointed at stderr first, so that nothing else the
/// process prints (start-up included) can corrupt the protocol. `start` is handed a function that
/// answers a refusal to start (one error object) before the process ends. `frontEnd`, when given, makes
/// the front end for the started runtime (null: headless). Returns the exit code.
using RefuseStart = std::function<void(const std::string& message)>;
int runAutomationOnStdio(const std::function<std::unique_ptr<Runtime>(const RefuseStart&)>& start,
                         AutomationOptions options = {},
                         const std::function<std::unique_ptr<AutomationFrontEnd>(Runtime&)>& frontEnd = {});

}  // namespace br
