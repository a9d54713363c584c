// The ad networks' event thread in a web page: a page without cross-origin isolation has no threads, so
// posted work runs at once on the caller's thread, which is the main thread (as the networks' handlers
// expect of the main-thread dispatcher anyway). Replaces platform/ads/worker_thread.cpp in the web build.

#include "platform/ads/worker_thread.h"

namespace br {

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() {
    std::lock_guard lock(mutex_);
    stop_ = true;
}

void WorkerThread::post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        queue_.push_back(std::move(fn));
        if (busy_) return;  // posted from inside posted work: runs after it, in order
        busy_ = true;
    }
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                busy_ = false;
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        next();
    }
}

void WorkerThread::flush() {}

void WorkerThread::run() {}

}  // namespace br
