/*
 * Lets an outside client drive the game over text: it reads one JSON command a line, runs it
 * against the runtime and writes one JSON answer a line. runAutomationOnStdio sets up the streams
 * and starts the game, run splits the input into lines, handleLine parses them, handle turns
 * exceptions into answers, and dispatch picks the handler from kCommands. The driver advances the
 * game only through step, which the step, wait and wait_for commands call; the other commands read
 * or change state between frames, so input set by one command meets the frames of a later one.
 * finished_ ends the session, and framesRun_ tells handle whether a command ran frames that the
 * front end must hear about.
 */
#include "app/automation.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <streambuf>

#include "app/automation_inspect.h"
#include "app/automation_request.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/loudness.h"
#include "platform/audio/wav_file.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/strict_json.h"
#include "platform/services/application.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "render/widget_layer.h"

namespace br {
namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

constexpr size_t kMaxTouches = 10;
// In seconds, for a wait_for without "timeout"; at 60 fps that is 600 frames, unless
// maxFramesPerCommand cuts it shorter.
constexpr double kDefaultWaitForTimeout = 10.0;

/// "saved": whether the latest write of the key is in the save file (given only when it is not, unless
/// `always`); when not, "pending" (the file refused it; it is written again later) or "memoryOnly", and
/// "why".
void describeDurability(ojson& answer, const PrefStore& store, std::string_view key, bool always) {
    PrefDurability d = store.durability(key);
    if (d == PrefDurability::Saved) {
        if (always) answer["saved"] = true;
        return;
    }
    answer["saved"] = false;
    answer[d == PrefDurability::Pending ? "pending" : "memoryOnly"] = true;
    std::string why = store.writeProblem();
    answer["why"] = why.empty() ? std::string("this run keeps preferences in memory only") : why;
}

// The ordered JSON type keeps fields in the order they were added, so "ok" stays first in the
// answer and fields a handler appends follow it.
ojson failure(std::string message) { return ojson{{"ok", false}, {"error", std::move(message)}}; }
ojson success() { return ojson{{"ok", true}}; }

std::string jsonQuoted(std::string_view s) {
    // Through the JSON encoder, so odd bytes in names cannot break the message.
    return json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

/// nlohmann prefixes its messages with an "[json.exception...]" tag that means nothing to a tester.
std::string plainMessage(const char* what) {
    // For example "[json.exception.type_error.302] type must be string" becomes "type must be
    // string". A message without a leading bracket, or without "] " after it, is returned
    // unchanged.
    std::string s(what);
    if (!s.empty() && s[0] == '[') {
        size_t close = s.find("] ");
        if (close != std::string::npos) s.erase(0, close + 2);
    }
    return s;
}

// Matches the lower-case names exactly and throws on anything else, so touch gives up before it
// has handed any finger to Input.
TouchPhase phaseFromName(const std::string& name) {
    if (name == "began") return TouchPhase::Began;
    if (name == "moved") return TouchPhase::Moved;
    if (name == "stationary") return TouchPhase::Stationary;
    if (name == "ended") return TouchPhase::Ended;
    if (name == "canceled") return TouchPhase::Canceled;
    throw RequestError("touch phase " + jsonQuoted(name) +
                       " is not one of began, moved, stationary, ended, canceled");
}

}  // namespace

// The only way from a command name to its handler: a new handler is unreachable until it has a row
// here. dispatch searches from the top, so the first of two equal names would win, and the message
// for an unknown command lists the names in this order.
const AutomationDriver::Command AutomationDriver::kCommands[] = {
    {"hello", &AutomationDriver::hello},
    {"step", &AutomationDriver::stepCmd},
    {"wait", &AutomationDriver::wait},
    {"wait_for", &AutomationDriver::waitFor},
    {"scene", &AutomationDriver::scene},
    {"find", &AutomationDriver::find},
    {"click", &AutomationDriver::click},
    {"tree", &AutomationDriver::tree},
    {"pref", &AutomationDriver::pref},
    {"setpref", &AutomationDriver::setPref},
    {"events", &AutomationDriver::events},
    {"logs", &AutomationDriver::logs},
    {"key", &AutomationDriver::key},
    {"touch", &AutomationDriver::touch},
    {"mouse", &AutomationDriver::mouse},
    {"axis", &AutomationDriver::axis},
    {"move", &AutomationDriver::move},
    {"timescale", &AutomationDriver::timescale},
    {"slide", &AutomationDriver::slide},
    {"tap", &AutomationDriver::tap},
    {"quit", &AutomationDriver::quit},
    {"listen", &AutomationDriver::listen},
    {"screenshot", &AutomationDriver::screenshot},
};

// The behaviour of a front end without a window, which the driver falls back to when it is given
// none. The reason goes out through `why`, and the screenshot command turns it into its error
// answer.
bool AutomationFrontEnd::screenshot(const std::string&, int&, int&, std::string& why) {
    why = "there is no window to take it from: run --automation without --headless, on a display";
    return false;
}

// Takes ownership of the capture and the front end and puts a default in place of a null one, so
// the handlers use both without checking. The runtime is only referenced and must outlive the
// driver.
AutomationDriver::AutomationDriver(Runtime& runtime, AutomationOptions options,
                                   std::unique_ptr<AutomationCapture> capture,
                                   std::unique_ptr<AutomationFrontEnd> frontEnd)
    : runtime_(runtime), options_(options), capture_(std::move(capture)), frontEnd_(std::move(frontEnd)) {
    if (!capture_) capture_ = std::make_unique<AutomationCapture>();
    if (!frontEnd_) frontEnd_ = std::make_unique<AutomationFrontEnd>();
    // The isfinite test is needed for NaN, which would pass `fps <= 0.0` as false and then spoil
    // every frame length and frame count.
    if (!std::isfinite(options_.fps) || options_.fps <= 0.0) {
        Log::warning("automation: frame rate " + std::to_string(options_.fps) +
                     " is not usable; running at 60");
        options_.fps = 60.0;
    }
    // With at least one frame allowed, a step command without "frames", which runs one, stays
    // within the limit.
    if (options_.maxFramesPerCommand < 1) options_.maxFramesPerCommand = 1;
    if (options_.maxLineBytes < 64) options_.maxLineBytes = 64;
    // Must come after the frame rate has been repaired above: an fps of 0 would otherwise make the
    // frame length infinite.
    frameSeconds_ = 1.0 / options_.fps;
}

AutomationDriver::~AutomationDriver() = default;

// Gives exactly one answer for a line, whatever is in it, so that a client can pair answers with
// commands by counting. Both parse errors and exceptions that escape handle become failure answers
// here.
std::string AutomationDriver::handleLine(std::string_view line) {
    ojson answer;
    try {
        // A client that ends its lines with CR LF leaves the CR behind, since run splits at the LF
        // alone.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            answer = failure("empty line: expected one JSON object such as {\"cmd\":\"hello\"}");
        } else {
            json command;
            // The parser reports a problem in one of two ways: with a path into the document,
            // where an empty path means the root and is shown as "/", or with only a column in the
            // line.
            JsonError e;
            if (parseStrictJson(line, command, e))
                answer = handle(command);
            else if (e.path)
                answer = failure("malformed JSON at " + (e.path->empty() ? "/" : *e.path) + ": " + e.message);
            else
                answer = failure("malformed JSON at column " + std::to_string(e.column) + ": " + e.message);
        }
    } catch (const std::exception& e) {
        answer = failure(std::string("internal error: ") + e.what());
    } catch (...) {
        answer = failure("internal error");
    }
    // Names and texts come from anywhere; replace invalid UTF-8 rather than throw.
    return answer.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

ojson AutomationDriver::handle(const json& command) {
    ojson answer;
    // Compared after the command instead of relying on its answer, because a command can run
    // frames and still fail, as wait_for does when it times out.
    const uint64_t framesBefore = framesRun_;
    try {
        answer = dispatch(command);
    } catch (const RequestError& e) {
        // The handlers throw RequestError for a request they refuse, and its text goes to the
        // client as it is. The order of the catches matters: json::exception derives from
        // std::exception, so the general clause must stay last or it would report a bad command as
        // an internal error.
        answer = failure(e.what());
    } catch (const json::exception& e) {
        answer = failure("bad command: " + plainMessage(e.what()));
    } catch (const std::exception& e) {
        answer = failure(std::string("internal error: ") + e.what());
    }
    // Called once after the command however many frames it ran, and not at all if it ran none;
    // beforeFrame, in contrast, is called for each frame.
    if (framesRun_ != framesBefore) frontEnd_->framesDone();
    // The game may ask to quit in any command (a click on an exit button, a frame); tell the client once.
    if (!finished_ && Application::quitRequested()) {
        // Setting finished_ makes run stop after this answer has been written. The "quit" field is
        // added to failures as well, but not to the answer of the quit command, which has already
        // set finished_ itself.
        finished_ = true;
        answer["quit"] = true;
    }
    return answer;
}

ojson AutomationDriver::dispatch(const json& command) {
    // run stops reading once finished_ is set, so this answer is for callers that go on using
    // handleLine directly.
    if (finished_) return failure("the game has quit");
    if (!command.is_object()) return failure("a command must be a JSON object such as {\"cmd\":\"hello\"}");
    auto cmd = command.find("cmd");
    if (cmd == command.end()) return failure("missing field \"cmd\"");
    if (!cmd->is_string()) return failure("\"cmd\" must be a string");
    // get_ref refers to the string inside `command` without copying it. It throws for any other
    // type, which is why is_string is tested first.
    const std::string& name = cmd->get_ref<const std::string&>();
    for (const Command& c : kCommands)
        if (name == c.name) return (this->*c.handler)(Request(command));
    std::string known;
    for (const Command& c : kCommands) known += (known.empty() ? "" : ", ") + std::string(c.name);
    return failure("unknown command " + jsonQuoted(name) + " (known: " + known + ")");
}

// Returns 0 when the input ends or the session finishes and 1 when an answer can't be written.
// Failed commands don't change the result; they are only reported in their answers.
int AutomationDriver::run(std::istream& in, std::ostream& out) {
    std::string line;
    std::streambuf* buf = in.rdbuf();
    while (!finished_ && buf) {
        line.clear();
        bool tooLong = false;
        bool any = false;
        // An int and not a char, because the end-of-file value must stay distinct from all 256
        // byte values.
        int c;
        // Read by hand so that one enormous line cannot take all memory.
        while ((c = buf->sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
            any = true;
            // A line of exactly maxLineBytes is still accepted. Beyond that the bytes are read and
            // thrown away up to the newline, so the next command starts at its proper place and
            // the long line gets a single failure answer.
            if (line.size() < options_.maxLineBytes)
                line.push_back(static_cast<char>(c));
            else
                tooLong = true;
        }
        // Input may end without a final newline: what was read so far is still handled and
        // answered, and the loop ends after that. Only an end with no bytes before it stops
        // without an answer.
        bool atEnd = c == std::char_traits<char>::eof();
        if (atEnd && !any) break;
        std::string answer;
        if (tooLong)
            answer = failure("line longer than " + std::to_string(options_.maxLineBytes) + " bytes ignored")
                         .dump();
        else
            answer = handleLine(line);
        out << answer << '\n';
        // Without the flush the answer would sit in the buffer while the client waits for it
        // before sending its next command, and both sides would hang.
        out.flush();
        if (!out) return 1;
        if (atEnd) break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Frames and time

void AutomationDriver::step(int64_t frames) {
    // A quit request is looked at after the frame, so the frame that raised it is complete and
    // counted, and the rest are dropped. Fewer frames than asked may therefore run; the frame
    // number from progress shows how far the game got. Zero frames do nothing.
    for (int64_t i = 0; i < frames; ++i) {
        frontEnd_->beforeFrame();
        runtime_.tick(frameSeconds_);
        ++framesRun_;
        if (Application::quitRequested()) break;
    }
}

int64_t AutomationDriver::framesFor(double seconds) const {
    // The epsilon keeps 1.0 s at 60 fps at 60 frames despite rounding in the product.
    double frames = std::ceil(seconds * options_.fps - 1e-9);
    if (frames <= 0.0) return 0;
    // The cap matters for the default timeout of wait_for, which isn't checked against maxSeconds
    // as times given by the client are.
    return std::min(static_cast<int64_t>(frames), options_.maxFramesPerCommand);
}

// The longest time one command may ask for; longer ones are refused with framesHint and not
// silently shortened. For example 6000 frames at 60 fps allow 100 s.
double AutomationDriver::maxSeconds() const {
    return static_cast<double>(options_.maxFramesPerCommand) / options_.fps;
}

std::string AutomationDriver::framesHint() const {
    return "at most " + std::to_string(options_.maxFramesPerCommand) +
           " frames per command; split longer runs";
}

// Call this after the frames have run, since it reads the clock and the active scene as they are
// now. It adds to whatever answer it is given, so a timeout reports its position as a success
// does.
ojson AutomationDriver::progress(ojson answer) {
    answer["frame"] = runtime_.time().frameCount;
    answer["time"] = runtime_.time().time;
    answer["scene"] = runtime_.scenes().activeScene().name();
    return answer;
}

ojson AutomationDriver::stepCmd(const Request& r) {
    r.allowOnly({"frames"});
    // Zero is allowed and makes the command a plain query of frame, time and scene.
    int64_t frames = r.has("frames") ? r.integer("frames", 0, options_.maxFramesPerCommand, framesHint()) : 1;
    step(frames);
    return progress(success());
}

ojson AutomationDriver::wait(const Request& r) {
    r.allowOnly({"seconds"});
    double seconds = r.number("seconds", 0.0, maxSeconds(), framesHint());
    step(framesFor(seconds));
    return progress(success());
}

// Runs frames one at a time until the object is in the wanted state or the time is up. When both
// "active" and "text" are given, both must hold in the same frame.
ojson AutomationDriver::waitFor(const Request& r) {
    r.allowOnly({"name", "path", "active", "text", "timeout"});
    std::optional<bool> active = r.optBool("active");
    std::optional<std::string> text = r.optString("text");
    if (!active && !text) throw RequestError("wait_for needs \"active\" (true or false) or \"text\"");
    double timeout =
        r.has("timeout") ? r.number("timeout", 0.0, maxSeconds(), framesHint()) : kDefaultWaitForTimeout;
    std::string what;
    target(r, what);  // validates the selector once; the object itself is looked up anew every frame

    auto holds = [&] {
        // Looked up again on each call because the frames in between may destroy, create or
        // replace the object; a pointer kept from an earlier frame could dangle.
        GameObject* g = target(r, what);
        // A missing object counts as inactive: waiting for a panel to go away ends when it is destroyed.
        if (active && (g && g->activeInHierarchy()) != *active) return false;
        if (text) {
            // Text must match in full. A missing object or one without a Text never matches, so
            // "active": false together with "text" needs an object that still exists.
            auto* t = g ? g->getComponent<Text>() : nullptr;
            if (!t || t->text() != *text) return false;
        }
        return true;
    };
    // Unscaled time, so that a paused game (time scale 0) still times out.
    const double start = runtime_.time().unscaledTime;
    // The wait ends by this count of frames, while the unscaled clock supplies the elapsed time
    // shown in the answer.
    const int64_t limit = framesFor(timeout);
    int64_t frames = 0;
    // The state is tested before the limit, so a timeout of 0 checks once without running a frame,
    // and a state reached on the very last frame still counts as success.
    while (!holds()) {
        // A quit request ends the wait here too, because step would otherwise run one more frame
        // on every pass.
        if (frames >= limit || Application::quitRequested()) {
            std::string want;
            if (active) want = *active ? "active" : "inactive";
            if (text) want += std::string(want.empty() ? "" : " with ") + "text " + jsonQuoted(*text);
            ojson answer = failure("timeout after " + std::to_string(runtime_.time().unscaledTime - start) +
                                   " s waiting for " + what + " to be " + want);
            return progress(std::move(answer));
        }
        step(1);
        ++frames;
    }
    ojson answer = progress(success());
    answer["waited"] = runtime_.time().unscaledTime - start;
    return answer;
}

ojson AutomationDriver::timescale(const Request& r) {
    r.allowOnly({});
    return ojson{{"ok", true}, {"value", tidy(runtime_.time().timeScale)}};
}

ojson AutomationDriver::scene(const Request& r) {
    r.allowOnly({});
    Scene& s = runtime_.scenes().activeScene();
    return ojson{{"ok", true}, {"index", s.buildIndex()}, {"name", s.name()}};
}

ojson AutomationDriver::hello(const Request& r) {
    r.allowOnly({});
    return ojson{{"ok", true}, {"protocol", kAutomationProtocol}, {"version", Application::version()}};
}

// Ends the session by setting finished_ directly, without a quit request to Application; run
// leaves its loop after sending this answer.
ojson AutomationDriver::quit(const Request& r) {
    r.allowOnly({});
    finished_ = true;
    return success();
}

// Works as a pair of commands: "start" begins recording, the frames of later commands fill it, and
// "save" stops it, writes the file and answers with measurements of the sound.
ojson AutomationDriver::listen(const Request& r) {
    r.allowOnly({"start", "save", "rate"});
    AudioSystem& audio = AudioSystem::get();
    if (r.has("start")) {
        if (!r.boolean("start")) throw RequestError("\"start\" must be true (\"save\" ends a capture)");
        int rate = static_cast<int>(r.has("rate") ? r.integer("rate", 8000, 192000) : 48000);
        audio.startCapture(rate);
        return success();
    }
    if (!r.has("save"))
        throw RequestError("listen needs \"start\": true or \"save\": the name of a WAV file to write");
    if (!audio.capturing())
        throw RequestError("no capture is running: send {\"cmd\":\"listen\",\"start\":true} first");
    // The file name is checked before the capture is stopped, so a bad name leaves the recording
    // running and the client can send "save" again.
    const std::string path = dataFile(r, "save", "", ".wav", "race.wav").string();
    // Read while the capture is still running, because the file and the measurements below need
    // the rate the samples were made at.
    const int rate = audio.captureMixer()->sampleRate();
    std::vector<float> samples = audio.stopCapture();
    std::string error;
    if (!writeWav(path, samples, 2, rate, error)) throw RequestError(error);
    CaptureFigures f = measureCapture(samples, 2, rate);
    ojson a = success();
    a["path"] = path;
    // The samples hold two channels, so half their number is the count per channel: 96000 samples
    // at a rate of 48000 make 1 second.
    a["seconds"] = tidy(static_cast<float>(static_cast<double>(samples.size() / 2) / rate));
    a["peak"] = tidy(static_cast<float>(f.peak));
    a["dc"] = tidy(static_cast<float>(f.dc));
    a["clicksPerSecond"] = tidy(static_cast<float>(f.clicksPerSecond));
    a["lufs"] = tidy(static_cast<float>(integratedLoudness(samples, rate)));
    return a;
}

// Turns a name from the client into a path under the data directory and creates its parent
// folders, so the caller can write at once. `fallback` is used only when the field is absent, and
// it passes through the same checks.
std::filesystem::path AutomationDriver::dataFile(const Request& r, std::string_view field,
                                                 const std::string& fallback, std::string_view extension,
                                                 std::string_view example) const {
    const std::string file = r.has(field) ? r.name(field, 1024) : fallback;
    // Under the data directory only: the client names a file, never a place elsewhere on the machine.
    const std::filesystem::path rel(file);
    // ".." is compared with whole path components, so "../a.png" and "shots/../../a.png" are
    // refused while "a..b.png" is allowed. The extension is compared exactly, so ".PNG" doesn't
    // pass for ".png".
    if (rel.empty() || rel.is_absolute() || rel.has_root_name() ||
        std::any_of(rel.begin(), rel.end(), [](const std::filesystem::path& p) { return p == ".."; }) ||
        rel.extension() != extension)
        throw RequestError("\"" + std::string(field) + "\" must be a relative path ending in " +
                           std::string(extension) + ", without \"..\", such as \"" + std::string(example) +
                           "\" (it is written under the data directory)");
    const std::string& dataDir = runtime_.options().dataDir;
    // With an empty data directory the joined path would be relative to the current directory of
    // the process.
    if (dataDir.empty()) throw RequestError("the game has no data directory to write the file to");
    const std::filesystem::path path = std::filesystem::path(dataDir) / rel;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw RequestError("cannot make the folder for " + path.string() + ": " + ec.message());
    return path;
}

ojson AutomationDriver::screenshot(const Request& r) {
    r.allowOnly({"file"});
    const std::filesystem::path path = dataFile(r, "file", "screenshot.png", ".png", "shots/menu.png");
    int width = 0, height = 0;
    std::string why;
    if (!frontEnd_->screenshot(path.string(), width, height, why)) throw RequestError("screenshot: " + why);
    ojson a = success();
    a["path"] = path.string();
    a["width"] = width;
    a["height"] = height;
    return a;
}

// ---------------------------------------------------------------------------------------------------
// Objects

GameObject* AutomationDriver::target(const Request& r, std::string& what) const {
    // A selector that is wrong in itself throws, while a valid one that matches nothing gives
    // null, because callers treat absence differently: find reports it as a normal answer, click
    // as a failure, and wait_for as inactive. `what` is set before the lookup, so it can be used
    // in messages even when the result is null.
    bool byName = r.has("name"), byPath = r.has("path");
    if (byName && byPath) throw RequestError("give either \"name\" or \"path\", not both");
    if (!byName && !byPath) throw RequestError("missing field \"name\" (or \"path\")");
    if (byName) {
        std::string name = r.name("name");
        what = "object " + jsonQuoted(name);
        return findAnyByName(name);
    }
    std::string path = r.name("path");
    what = "object at path " + jsonQuoted(path);
    return findAnyByPath(path);
}

ojson AutomationDriver::find(const Request& r) {
    r.allowOnly({"name", "path"});
    std::string what;
    GameObject* g = target(r, what);
    if (!g) return ojson{{"ok", true}, {"found", false}};
    ojson answer{{"ok", true}, {"found", true}};
    answer.update(describeObject(*g));
    return answer;
}

// The conditions that would make a click have no effect are tested one by one first, so the client
// learns the reason. click() may still refuse, and that is reported too.
ojson AutomationDriver::click(const Request& r) {
    r.allowOnly({"name", "path"});
    std::string what;
    GameObject* g = target(r, what);
    if (!g) return failure("no " + what);
    auto* button = g->getComponent<Button>();
    if (!button) return failure(what + " has no Button");
    if (!g->activeInHierarchy()) return failure(what + " is inactive; the click does nothing");
    if (!button->interactable) return failure(what + " is not interactable; the click does nothing");
    if (!button->enabled()) return failure("the Button of " + what + " is disabled; the click does nothing");
    if (!button->click()) return failure(what + " could not be clicked");
    return success();
}

ojson AutomationDriver::slide(const Request& r) {
    r.allowOnly({"name", "path", "value"});
    // The bounds lie just inside the range of float, so the casts of the value below can't
    // overflow. Reading it first also means that a bad number is reported before the object is
    // looked up.
    double value = r.number("value", -3.4e38, 3.4e38);
    std::string what;
    GameObject* g = target(r, what);
    if (!g) return failure("no " + what);
    auto* slider = g->getComponent<Slider>();
    if (!slider) return failure(what + " has no Slider");
    if (!g->activeInHierarchy()) return failure(what + " is inactive; the slider does not move");
    if (!slider->interactable) return failure(what + " is not interactable; the slider does not move");
    if (!slider->enabled()) return failure("the Slider of " + what + " is disabled; it does not move");
    // Through the drag a player makes, so listeners and guards run as they would in the game.
    float lo = slider->minValue, hi = std::max(slider->minValue, slider->maxValue);
    // Turns the value into a fraction of the track: 2.5 on a slider from 0 to 10 gives 0.25. A
    // range of zero width gives 0 and avoids a division by zero. The fraction isn't limited here,
    // so 15 on the same slider gives 1.5.
    float t = hi > lo ? (static_cast<float>(value) - lo) / (hi - lo) : 0.0f;
    slider->drag(t);
    ojson answer = success();
    // Read back from the slider and not echoed from the request, so the client sees the value the
    // slider really took.
    answer["value"] = tidy(slider->value());
    return answer;
}

ojson AutomationDriver::tree(const Request& r) {
    r.allowOnly({});
    return ojson{{"ok", true}, {"objects", objectTree()}};
}

ojson AutomationDriver::move(const Request& r) {
    r.allowOnly({"name", "path", "position", "euler"});
    // Both vectors are read before the object is touched, so a malformed "euler" can't leave it
    // moved but not turned.
    glm::vec3 position = r.vec3("position");
    std::optional<glm::vec3> euler = r.optVec3("euler");
    std::string what;
    GameObject* g = target(r, what);
    if (!g) return failure("no " + what);
    g->transform().setPosition(position);
    if (euler) g->transform().setEulerAngles(*euler);
    ojson answer = success();
    answer["position"] = describeObject(*g)["position"];
    return answer;
}

// ---------------------------------------------------------------------------------------------------
// Preferences, events and logs

ojson AutomationDriver::pref(const Request& r) {
    r.allowOnly({"key"});
    std::string key = r.name("key");
    PrefStore& store = runtime_.prefs();
    std::optional<PrefType> type = store.typeOf(key);
    ojson answer{{"ok", true}, {"exists", type.has_value()}};
    // A key that doesn't exist is a valid answer with "exists" false and null fields, not a
    // failure. The stored type decides which getter is used, and durability is described only for
    // a key that exists.
    if (!type) {
        answer["type"] = nullptr;
        answer["value"] = nullptr;
    } else if (*type == PrefType::Int) {
        answer["type"] = "int";
        answer["value"] = store.getInt(key);
    } else if (*type == PrefType::Float) {
        answer["type"] = "float";
        answer["value"] = tidy(store.getFloat(key));
    } else {
        answer["type"] = "string";
        answer["value"] = store.getString(key);
    }
    if (type) describeDurability(answer, store, key, false);
    return answer;
}

ojson AutomationDriver::setPref(const Request& r) {
    r.allowOnly({"key", "int", "float", "string"});
    std::string key = r.name("key");
    // Counts the value fields, so that none and more than one are both refused before anything is
    // stored.
    int given = int(r.has("int")) + int(r.has("float")) + int(r.has("string"));
    if (given != 1) throw RequestError("setpref needs exactly one of \"int\", \"float\" or \"string\"");
    PrefStore& store = runtime_.prefs();
    if (r.has("int"))
        store.setInt(key, static_cast<int32_t>(r.integer("int", INT32_MIN, INT32_MAX)));
    else if (r.has("float"))
        store.setFloat(key, static_cast<float>(r.number("float", -3.4e38, 3.4e38)));
    else
        store.setString(key, r.string("string"));
    // Honest about where the value is: a full disk or a read-only save keeps it in memory only.
    ojson answer = success();
    describeDurability(answer, store, key, true);
    return answer;
}

ojson AutomationDriver::events(const Request& r) {
    r.allowOnly({});
    return ojson{{"ok", true}, {"events", capture_->takeEvents()}};
}

ojson AutomationDriver::logs(const Request& r) {
    r.allowOnly({});
    size_t dropped = 0;
    std::vector<LogLine> lines = capture_->takeLogs(dropped);
    ojson out = ojson::array();
    for (const LogLine& l : lines) out.push_back({{"level", toString(l.level)}, {"text", l.text}});
    ojson answer{{"ok", true}, {"lines", std::move(out)}};
    // Present only when lines were lost, so a client can take its absence to mean that the list is
    // complete.
    if (dropped > 0) answer["dropped"] = dropped;
    return answer;
}

// ---------------------------------------------------------------------------------------------------
// Input

ojson AutomationDriver::key(const Request& r) {
    r.allowOnly({"name", "down"});
    std::string name = r.name("name", 64);
    KeyCode code = keyCodeFromName(name);
    if (code == KeyCode::None)
        throw RequestError("unknown key " + jsonQuoted(name) + " (e.g. Escape, Space, A, UpArrow, 1)");
    // Without "down" the key is pressed; letting it go takes a second command with "down": false.
    // Frames must be run in between if the game is to see the key held.
    Input::setKey(code, r.optBool("down").value_or(true));
    return success();
}

// Hands over the complete set of fingers, not changes to it. The whole list is parsed before Input
// is called, so one bad entry leaves the earlier touches as they were, and an empty list lifts all
// fingers.
ojson AutomationDriver::touch(const Request& r) {
    r.allowOnly({"touches"});
    const json& list = r.raw("touches");
    if (!list.is_array()) throw RequestError("\"touches\" must be a list of touches");
    if (list.size() > kMaxTouches)
        throw RequestError("at most " + std::to_string(kMaxTouches) + " touches at once, not " +
                           std::to_string(list.size()));
    std::vector<Touch> touches;
    for (size_t i = 0; i < list.size(); ++i) {
        // Puts the place in the list into error messages, such as "touches[1].x". The message for
        // an entry that isn't an object cuts off the final dot.
        std::string prefix = "touches[" + std::to_string(i) + "].";
        if (!list[i].is_object())
            throw RequestError("\"" + prefix.substr(0, prefix.size() - 1) + "\" must be an object");
        Request t(list[i], prefix);
        t.allowOnly({"x", "y", "dx", "dy", "phase"});
        Touch touch;
        // The finger is known by its place in the list, so a client must keep the order from one
        // command to the next: if the first of two fingers is left out, the second becomes finger
        // 0.
        touch.fingerId = static_cast<int>(i);
        touch.position = {static_cast<float>(t.number("x", -kMaxCoordinate, kMaxCoordinate)),
                          static_cast<float>(t.number("y", -kMaxCoordinate, kMaxCoordinate))};
        touch.deltaPosition = {
            static_cast<float>(t.optNumber("dx", -kMaxCoordinate, kMaxCoordinate).value_or(0.0)),
            static_cast<float>(t.optNumber("dy", -kMaxCoordinate, kMaxCoordinate).value_or(0.0))};
        touch.phase = phaseFromName(t.optString("phase").value_or("began"));
        touches.push_back(touch);
    }
    Input::setTouches(std::move(touches));
    return success();
}

ojson AutomationDriver::tap(const Request& r) {
    r.allowOnly({"x", "y"});
    const glm::vec2 at{static_cast<float>(r.number("x", -kMaxCoordinate, kMaxCoordinate)),
                       static_cast<float>(r.number("y", -kMaxCoordinate, kMaxCoordinate))};
    // The window's way: the finger lands on the topmost target under it, and a button it goes down and
    // up on is clicked; anything else (a panel, the pedals) is not the interface's and does nothing here.
    WidgetLayer layer;
    // The layer is new for each tap and must be filled for the current screen size before anything
    // can be found in it.
    layer.collect(Input::screenSize());
    Button* button = layer.buttonAt(at);
    ojson answer = success();
    // The path is taken before the press, because a click can run game code that destroys the
    // button. It is null when no button lies under the point.
    answer["clicked"] = button ? ojson(button->gameObject()->path()) : ojson(nullptr);
    constexpr int kTapPointer = 1000;
    // Down and up use the same id and place so that they count as one press, and the up is sent
    // only if something took the down.
    if (layer.pointerDown(kTapPointer, at)) layer.pointerUp(kTapPointer, at);
    return answer;
}

ojson AutomationDriver::mouse(const Request& r) {
    r.allowOnly({"button", "down", "x", "y"});
    int button = static_cast<int>(r.has("button") ? r.integer("button", 0, 2) : 0);
    bool down = r.optBool("down").value_or(true);
    // Checked before anything is set, so half a position changes nothing. The position is then set
    // ahead of the button, so the press happens at the new place.
    if (r.has("x") != r.has("y")) throw RequestError("give both \"x\" and \"y\", or neither");
    if (r.has("x"))
        Input::setMousePosition({static_cast<float>(r.number("x", -kMaxCoordinate, kMaxCoordinate)),
                                 static_cast<float>(r.number("y", -kMaxCoordinate, kMaxCoordinate))});
    Input::setMouseButton(button, down);
    return success();
}

ojson AutomationDriver::axis(const Request& r) {
    r.allowOnly({"name", "value"});
    std::string name = r.name("name", 64);
    Input::setAxis(name, static_cast<float>(r.number("value", -kMaxCoordinate, kMaxCoordinate)));
    return success();
}

// ---------------------------------------------------------------------------------------------------
// Standard input and output

namespace {

/// Writes straight to a file descriptor (the private copy of stdout).
class FdBuf : public std::streambuf {
  public:
    // Gives the stream the whole buffer to fill; output reaches the descriptor when it is full or
    // when the stream is flushed.
    explicit FdBuf(int fd) : fd_(fd) { setp(buf_, buf_ + sizeof buf_); }
    // Sends what is left, so the descriptor must still be open when this object is destroyed.
    ~FdBuf() override { sync(); }

  protected:
    // Called when the buffer is full: it is emptied first and the character that didn't fit
    // becomes the first in it. not_eof turns an end-of-file argument into another value, as
    // returning it unchanged would signal an error.
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (c != traits_type::eof()) {
            *pptr() = static_cast<char>(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        const char* p = pbase();
        while (p < pptr()) {
            ssize_t n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
            // A signal that arrived before anything was written isn't an error, so the write is
            // tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            // A pipe may take only part of the data, so the loop goes on from the first byte not
            // yet written.
            p += n;
        }
        setp(buf_, buf_ + sizeof buf_);
        return 0;
    }

  private:
    int fd_;
    char buf_[4096];
};

}  // namespace

// Keeps the real standard output for the protocol and sends all other output of the process to
// standard error, then starts the game and runs the driver on standard input. Returns the result
// of run, or 1 if the streams or the game could not be set up.
int runAutomationOnStdio(const std::function<std::unique_ptr<Runtime>(const RefuseStart&)>& start,
                         AutomationOptions options,
                         const std::function<std::unique_ptr<AutomationFrontEnd>(Runtime&)>& frontEnd) {
    // A client that goes away must end the session with a write error, not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Both libraries may still hold earlier output. It has to leave before the descriptor is
    // switched, or it would come out on standard error.
    std::cout.flush();
    std::fflush(stdout);
    // The copy refers to the original output even after descriptor 1 has been pointed at standard
    // error. A stray print by the game can then no longer land between two answers and break the
    // line protocol.
    int protocolFd = ::dup(STDOUT_FILENO);
    if (protocolFd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        Log::error("automation: cannot set up standard output");
        if (protocolFd >= 0) ::close(protocolFd);
        return 1;
    }
    int code = 1;
    {
        auto capture = std::make_unique<AutomationCapture>();
        // The order of these objects matters. They are destroyed in reverse, so the driver goes
        // before the runtime it refers to, and the stream and its buffer go last. The inner block
        // ends before the descriptor is closed, which lets the buffer send its remaining bytes.
        FdBuf buf(protocolFd);
        std::ostream out(&buf);
        // Lets the start function tell the client why it refuses, as a failure line in the form of
        // any other answer. The callback refers to `out`, so it must not be kept and called after
        // this block.
        std::unique_ptr<Runtime> runtime = start([&out](const std::string& message) {
            out << failure(message).dump() << "\n";
            out.flush();
        });
        if (runtime) {
            AutomationDriver driver(*runtime, options, std::move(capture),
                                    frontEnd ? frontEnd(*runtime) : nullptr);
            code = driver.run(std::cin, out);
        } else {
            Log::error("automation: the game did not start");
        }
    }
    ::close(protocolFd);
    return code;
}

}  // namespace br
