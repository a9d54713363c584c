/*
 * Passes each log line to stderr and the registered sinks, and can keep lines in memory for later
 * reading. One process-wide state holds the sink list, the id counter and the stderr switch,
 * guarded by a single mutex. Sinks run while that mutex is held, so a sink must not log or add or
 * remove sinks itself, or it would deadlock. LogCapture is such a sink with a second mutex, which
 * is taken after the log's own when a line arrives.
 */
#include "platform/core/log.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>

namespace br {
namespace {

struct SinkEntry {
    int id;
    LogSink sink;
};

struct LogState {
    std::mutex mutex;
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool toStderr = true;
};

// Built on first use, so logging also works from constructors of other static objects.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStderr) std::fprintf(stderr, "[%s] %s\n", toString(level), line.text.c_str());
    for (auto& e : s.sinks) e.sink(line);
}

int Log::addSink(LogSink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::clearSinks() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
    s.toStderr = false;
}

void Log::setStderr(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

bool Log::addFileSink(const std::string& path) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::app);
    if (!*file) return false;
    // The stream is shared because a std::function must be copyable; the file closes when the last
    // copy of the sink goes.
    addSink([file](const LogLine& line) {
        *file << '[' << toString(line.level) << "] " << line.text << '\n';
        file->flush();
    });
    return true;
}

LogCapture::LogCapture(size_t maxLines) : maxLines_(maxLines) {
    id_ = Log::addSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        // taken_ counts the lines at the front that take() already returned; only an unread line
        // counts as dropped. With a bound of 3, three lines held and taken_ at 1, the next line
        // lowers taken_ to 0 and the one after raises dropped_ to 1.
        if (maxLines_ > 0 && lines_.size() >= maxLines_) {
            lines_.pop_front();
            if (taken_ > 0)
                --taken_;
            else
                ++dropped_;
        }
        lines_.push_back(line);
    });
}

// removeSink waits for the log mutex, so no write is still inside the sink when the members are
// destroyed.
LogCapture::~LogCapture() { Log::removeSink(id_); }

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

std::vector<LogLine> LogCapture::take(size_t* dropped) {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
    taken_ = lines_.size();
    if (dropped) *dropped = dropped_;
    dropped_ = 0;
    return out;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    taken_ = 0;
    dropped_ = 0;
}

}  // namespace br
