/*
 * Hands closures from any posting thread to the draining one through a mutex-guarded vector.
 */
#include "platform/core/dispatcher.h"

namespace br {

void MainThreadDispatcher::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
}

size_t MainThreadDispatcher::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        // Swapping first lets a running function call post() without deadlocking.
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
    return work.size();
}

size_t MainThreadDispatcher::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace br
