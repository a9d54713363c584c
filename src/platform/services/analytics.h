#pragma once
// Named analytics events without parameters. Sinks: a JSON-lines file "analytics.jsonl" in the data
// directory of the current runtime (one {"event":name,"time":unix seconds} object per line; rotated by
// size, so it never grows without bound), and any
// number of in-memory captures. Thread-safe: the ad layer logs events from its callback threads.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace br {

class Analytics {
  public:
    /// Sends the event to every sink, from any thread. The name is kept exactly as given (spaces and
    /// long sentences included); it is escaped for the file, never shortened or replaced.
    static void logEvent(std::string_view name);

    /// Size at which "analytics.jsonl" is rotated, and how many earlier files are kept beside it
    /// ("analytics.jsonl.1" the newest); the oldest beyond that is removed. Defaults: 1 MiB and 3.
    static void setFileRotation(size_t maxBytes, int keep);
};

/// Captures event names in memory while it lives (for tests and the automation driver). Thread-safe.
class AnalyticsCapture {
  public:
    AnalyticsCapture();
    ~AnalyticsCapture();
    AnalyticsCapture(const AnalyticsCapture&) = delete;
    AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

    /// Every event captured so far, in the order logged.
    std::vector<std::string> events() const;
    /// Events since the previous call of take().
    std::vector<std::string> take();
    /// How many captured events have exactly this name.
    int count(std::string_view name) const;
    void clear();

  private:
    friend class Analytics;
    void add(std::string_view name);

    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    size_t taken_ = 0;
};

}  // namespace br
