#include "platform/services/analytics.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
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
    /// Bytes in the current file, written by us or there before.
    size_t fileBytes = 0;
    size_t maxBytes = 1u << 20;
    int keep = 3;
};

Hub& hub() {
    // Never destroyed: a callback thread may still log while the process exits.
    static Hub* h = new Hub;
    return *h;
}

double unixSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

/// Points the file sink at the current runtime's data directory; returns a warning when the file
/// cannot be opened, or empty. Caller holds the hub lock.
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
    if (h.file.is_open()) {
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        h.fileBytes = ec ? 0 : static_cast<size_t>(size);
        return {};
    }
    return "Analytics: cannot open " + path + "; events are not written to a file.";
}

/// Moves the full file to ".1" (and each older one a number up, the oldest out) and starts a new one.
/// Returns a warning when that fails, or empty. Caller holds the hub lock.
std::string rotate(Hub& h) {
    const std::string path = h.fileDir + "/analytics.jsonl";
    h.file.close();
    std::error_code ec;
    if (h.keep <= 0) {
        std::filesystem::remove(path, ec);
    } else {
        for (int n = h.keep; n >= 1; --n) {
            const std::string from = n == 1 ? path : path + "." + std::to_string(n - 1);
            if (std::filesystem::exists(from, ec))
                std::filesystem::rename(from, path + "." + std::to_string(n), ec);
        }
    }
    h.file.clear();
    h.file.open(path, std::ios::trunc | std::ios::binary);
    h.fileBytes = 0;
    if (h.file.is_open()) return {};
    return "Analytics: cannot start a new " + path +
           " after rotating it; events are no longer written to a file.";
}

}  // namespace

void Analytics::logEvent(std::string_view name) {
    std::string warning;
    {
        Hub& h = hub();
        std::lock_guard lock(h.mutex);
        for (AnalyticsCapture* c : h.captures) c->add(name);
        warning = followRuntime(h);
        if (h.file.is_open()) {
            nlohmann::json line{{"event", name}, {"time", unixSeconds()}};
            // Replace invalid UTF-8 rather than throw: the name may come from anywhere.
            const std::string text =
                line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
            h.file << text;
            // One line at a time, so a killed process keeps every event logged before it died.
            h.file.flush();
            h.fileBytes += text.size();
            if (!h.file) {
                // Said once: the file stays closed until the next runtime.
                h.file.close();
                warning = "Analytics: writing " + h.fileDir +
                          "/analytics.jsonl failed; events are no longer written to a file.";
            } else if (h.fileBytes >= h.maxBytes) {
                warning = rotate(h);
            }
        }
    }
    // Logged outside the hub lock, so a log sink may log events of its own.
    if (!warning.empty()) Log::warning(warning);
}

void Analytics::setFileRotation(size_t maxBytes, int keep) {
    Hub& h = hub();
    std::lock_guard lock(h.mutex);
    h.maxBytes = maxBytes > 0 ? maxBytes : 1;
    h.keep = keep;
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
