#pragma once
// Process-wide diagnostic log: info, warning and error lines to any number of sinks.
// Thread-safe: any thread may log; sinks are called under one lock, in order.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace br {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

/// A sink receives every line at or above the level it was added with.
using LogSink = std::function<void(const LogLine&)>;

class Log {
  public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    /// Adds a sink; returns an id for removeSink.
    static int addSink(LogSink sink);
    static void removeSink(int id);
    /// Removes every sink (stderr included).
    static void clearSinks();

    /// The stderr sink is present from the start; this turns it on or off.
    static void setStderr(bool on);
    /// Appends every line to a file (created if missing); returns false when it cannot be opened.
    static bool addFileSink(const std::string& path);
};

/// Captures log lines in memory while it lives (for tests and the automation driver).
class LogCapture {
  public:
    /// With `maxLines` > 0 only the newest lines are kept, so a long session does not grow without end.
    explicit LogCapture(size_t maxLines = 0);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    /// Lines since the previous call of take(); `dropped`, when given, receives how many lines since then
    /// did not fit in the bound.
    std::vector<LogLine> take(size_t* dropped = nullptr);
    /// True when some captured line contains the text (at the given level or any).
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    int count(std::string_view text) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    size_t taken_ = 0;
    size_t maxLines_;
    size_t dropped_ = 0;
    int id_;
};

}  // namespace br
