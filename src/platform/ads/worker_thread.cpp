/*
 * Runs posted functions one at a time, in posting order, on a single thread, with the queue and
 * both flags guarded by one mutex.
 */
#include "platform/ads/worker_thread.h"

namespace br {

WorkerThread::WorkerThread() : thread_([this] { run(); }) {}

WorkerThread::~WorkerThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WorkerThread::post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    wake_.notify_one();
}

// Must be called from another thread: on the worker, busy_ would stay true and the wait never end.
void WorkerThread::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void WorkerThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left
        std::function<void()> fn = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        fn();
        // Frees the captures before busy_ clears, so flush waits for their destructors too.
        fn = nullptr;
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace br
