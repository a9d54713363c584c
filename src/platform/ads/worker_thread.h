#pragma once
// One thread that runs posted work in order: where the networks deliver ad events, as real SDKs do.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace br {

class WorkerThread {
  public:
    WorkerThread();
    /// Runs what was posted, then ends the thread.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void post(std::function<void()> fn);
    /// Waits until everything posted so far has run.
    void flush();
    std::thread::id id() const { return thread_.get_id(); }

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace br
