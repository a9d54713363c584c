#pragma once
// Work posted from any thread and run on the main thread, once per frame, in the order posted.

#include <functional>
#include <mutex>
#include <vector>

namespace br {

class MainThreadDispatcher {
  public:
    /// Thread-safe.
    void post(std::function<void()> fn);
    /// Runs everything posted so far (work posted while draining runs on the next drain). Main thread only.
    size_t drain();
    size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace br
