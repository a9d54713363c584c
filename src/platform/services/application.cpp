/*
 * Answers application-level requests such as quitting, opening a link or changing quality, keeping
 * the answers per runtime. Nearly every method reads or writes one ApplicationState, fetched
 * through state(); focus calls go to the runtime instead. A URL passes through refusal() first,
 * then goes to the installed opener or, without one, to xdg-open in a child process. Settings are
 * stored here for others to read; storing one has no further effect in this code.
 */
#include "platform/services/application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

// POSIX leaves this declaration to the program. Passing it to the spawn gives the opener the same
// environment as this process.
extern char** environ;

namespace br {
namespace {

struct ApplicationState {
    bool quit = false;
    UrlOpener opener;
    std::vector<pid_t> openers;  // started system openers not yet reaped
    int quality = Application::kDefaultQualityLevel;
    int targetFrameRate = -1;
    int sleepTimeout = SleepTimeout::SystemSetting;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string identifier = "com.backroad.game";
    int foregroundReturns = 0;
    double lastSecondsAway = 0.0;
};

// Needs a current runtime. Two runtimes do not see each other's quit flag, opener or settings.
ApplicationState& state() { return Runtime::current().local<ApplicationState>(); }

constexpr size_t kMaxUrlLength = 8192;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

/// Why the URL may not be opened, or nullptr when it may.
const char* refusal(std::string_view url) {
    if (url.empty()) return "it is empty";
    if (url.size() > kMaxUrlLength) return "it is too long";
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f) return "it holds whitespace, control or non-ASCII characters";
    }
    size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return "only http and https URLs are opened";
    std::string_view authority = url.substr(schemeLength);
    // Without a delimiter the search gives npos and substr keeps the whole rest. Cutting here
    // first means an '@' in the path or query is not mistaken for a user name.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // A user name or password in a link would be handed to the browser and shown to whoever reads it.
    if (authority.find('@') != std::string_view::npos)
        return "it carries a user name or password (user@host)";
    // Split "host[:port]"; an IPv6 host is bracketed and holds colons of its own.
    size_t hostEnd = 0;
    if (!authority.empty() && authority.front() == '[') {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos) return "its host is malformed";
        // Steps past the bracket so it stays with the host: "[::1]:80" has ']' at 4, so the host
        // is "[::1]" and the port part ":80".
        ++hostEnd;
    } else {
        // No colon gives npos, which min turns into the full length, leaving the port part empty.
        // "localhost:8080" splits at 9.
        hostEnd = std::min(authority.find(':'), authority.size());
    }
    std::string_view host = authority.substr(0, hostEnd);
    std::string_view port = authority.substr(hostEnd);
    if (host.empty() || host == "[]") return "it has no host";
    // Reached by bracketed hosts with trailing text, such as "[::1]x"; the other branch always
    // splits at a colon or at the end.
    if (!port.empty() && port.front() != ':') return "its host is malformed";
    for (char c : port.substr(port.empty() ? 0 : 1))
        if (c < '0' || c > '9') return "its port is not a number";
    return nullptr;
}

/// Starts the desktop's opener with the URL as its only argument. Its stdin and stdout go to
/// /dev/null: stdout carries the automation protocol.
bool spawnSystemOpener(std::string_view url, std::vector<pid_t>& openers) {
    // Reap openers that have finished, without waiting for the others.
    std::erase_if(openers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    // argv needs a writable, null-terminated string, and a string_view guarantees neither.
    std::string arg(url);
    char program[] = "xdg-open";
    char* argv[] = {program, arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The result is the error number itself, not -1 with errno, so strerror takes rc below.
    int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::error(std::string("Application: cannot start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Kept for a later call to reap. waitpid with WNOHANG gives 0 while the child runs, so just
    // those entries survive the erase above.
    openers.push_back(pid);
    // True means the opener process started, not that a page was shown.
    return true;
}

}  // namespace

void Application::quit() {
    Log::info("Application: quit requested");
    state().quit = true;
}

bool Application::quitRequested() { return state().quit; }

bool Application::isOpenableUrl(std::string_view url) { return refusal(url) == nullptr; }

bool Application::openURL(std::string_view url) {
    if (const char* why = refusal(url)) {
        // The URL may hold anything, control characters included: keep the log line on one line.
        std::string shown;
        for (char ch : url.substr(0, 200)) {
            // Where char is signed, bytes from 0x80 up would compare as negative and turn into '?'
            // without this cast.
            auto c = static_cast<unsigned char>(ch);
            shown += c < 0x20 || c == 0x7f ? '?' : ch;
        }
        Log::warning("Application: refused to open URL \"" + shown + "\": " + why);
        return false;
    }
    ApplicationState& s = state();
    // A custom opener sees only URLs that passed refusal(), and its result is returned unchanged.
    return s.opener ? s.opener(url) : spawnSystemOpener(url, s.openers);
}

void Application::returnedToForeground(double secondsAway) {
    ApplicationState& s = state();
    ++s.foregroundReturns;
    // Negative values and NaN both fail the comparison and are stored as 0; the return is still
    // counted.
    s.lastSecondsAway = secondsAway > 0.0 ? secondsAway : 0.0;
}

void Application::loseFocus(FocusReason reason) { Runtime::current().loseFocus(reason); }
void Application::regainFocus(FocusReason reason) { Runtime::current().regainFocus(reason); }
bool Application::hasFocus() { return Runtime::current().hasFocus(); }

int Application::foregroundReturns() { return state().foregroundReturns; }
double Application::lastSecondsAway() { return state().lastSecondsAway; }

// Setting an empty opener brings back the system one.
void Application::setUrlOpener(UrlOpener opener) { state().opener = std::move(opener); }

int Application::qualityLevel() { return state().quality; }

void Application::setQualityLevel(int level) {
    // An out-of-range level leaves the stored one untouched, so quality stays a valid index into
    // kQualityNames.
    if (level < 0 || level >= static_cast<int>(kQualityNames.size())) {
        Log::warning("Application: quality level " + std::to_string(level) + " is out of range 0.." +
                     std::to_string(kQualityNames.size() - 1) + "; keeping " +
                     std::to_string(state().quality));
        return;
    }
    state().quality = level;
}

int Application::targetFrameRate() { return state().targetFrameRate; }
void Application::setTargetFrameRate(int fps) { state().targetFrameRate = fps; }

int Application::sleepTimeout() { return state().sleepTimeout; }
void Application::setSleepTimeout(int timeout) { state().sleepTimeout = timeout; }

RuntimePlatform Application::platform() {
    // Exact, case-sensitive match; any other platform string counts as desktop.
    return Runtime::current().options().platform == "android" ? RuntimePlatform::Android
                                                              : RuntimePlatform::Desktop;
}

NetworkReachability Application::internetReachability() { return state().reachability; }
void Application::setInternetReachability(NetworkReachability reachability) {
    state().reachability = reachability;
}

std::string Application::identifier() { return state().identifier; }
void Application::setIdentifier(std::string id) { state().identifier = std::move(id); }

std::string Application::version() { return BACKROAD_VERSION; }

}  // namespace br
