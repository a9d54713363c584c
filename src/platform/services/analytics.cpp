#include "platform/services/analytics.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

// Process-wide because events arrive from any thread, where the runtime's per-runtime services cannot
// be reached safely. The file follows the current runtime's data directory.
struct Hub {
    std::mutex mutex;
    std::vector<AnalyticsCapture*> captures;
    const Runtime* fileRuntime = nullptr;
    std::string fileDir;
    std::ofstream file;
};

Hub& hub() {
    static Hub h;
    return h;
}

double unixSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

/// Points the file sink at the current runtime's data directory; returns a path that could not be
/// opened, or empty. Caller holds the hub lock.
std::string followRuntime(Hub& h) {
    const Runtime* rt = Runtime::currentOrNull();
    const std::string& dir = rt ? rt->options().dataDir : std::string();
    // A new runtime may reuse the old one's address; the directory tells them apart where it matters.
    if (rt == h.fileRuntime && dir == h.fileDir) return {};
    h.file.close();
    h.file.clear();
    h.fileRuntime = rt;
    h.fileDir = dir;
    if (dir.empty()) return {};
    std::string path = dir + "/analytics.jsonl";
    h.file.open(path, std::ios::app | std::ios::binary);
    return h.file.is_open() ? std::string() : path;
}

}  // namespace

void Analytics::logEvent(std::string_view name) {
    std::string failedPath;
    {
        Hub& h = hub();
        std::lock_guard lock(h.mutex);
        for (AnalyticsCapture* c : h.captures) c->add(name);
        failedPath = followRuntime(h);
        if (h.file.is_open()) {
            nlohmann::json line{{"event", name}, {"time", unixSeconds()}};
            // Replace invalid UTF-8 rather than throw: the name may come from anywhere.
            h.file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            // One line at a time, so a killed process keeps every event logged before it died.
            h.file.flush();
        }
    }
    if (!failedPath.empty())
        Log::warning("Analytics: cannot open " + failedPath + "; events are not written to a file.");
}

AnalyticsCapture::AnalyticsCapture() {
    Hub& h = hub();
    std::lock_guard lock(h.mutex);
    h.captures.push_back(this);
}

AnalyticsCapture::~AnalyticsCapture() {
    Hub& h = hub();
    std::lock_guard lock(h.mutex);
    std::erase(h.captures, this);
}

void AnalyticsCapture::add(std::string_view name) {
    std::lock_guard lock(mutex_);
    events_.emplace_back(name);
}

std::vector<std::string> AnalyticsCapture::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> AnalyticsCapture::take() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out(events_.begin() + static_cast<std::ptrdiff_t>(taken_), events_.end());
    taken_ = events_.size();
    return out;
}

int AnalyticsCapture::count(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(events_.begin(), events_.end(), name));
}

void AnalyticsCapture::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    taken_ = 0;
}

}  // namespace br
