#pragma once
// A reload event links the tiers of a waterfall: a load request of one tier adds the manager's load
// operation, a success takes it out again, and a failure raises the event so the next tier or network
// is asked at once. Entries are (target, operation) pairs; the same pair may be held several times;
// remove() takes out the last equal entry. Adding and removing swap the whole list under a lock, so
// they are safe from any thread; raise() calls a snapshot, skipping targets that were destroyed.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/object.h"

namespace br {

template <class T>
class ReloadEvent {
  public:
    using Operation = void (T::*)();

    void add(T* target, Operation op) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<std::vector<Entry>>(*list_);
        next->push_back({target, Handle<T>(target), op});
        list_ = std::move(next);
    }
    void remove(T* target, Operation op) {
        std::lock_guard lock(mutex_);
        for (auto it = list_->rbegin(); it != list_->rend(); ++it) {
            if (it->target == target && it->op == op) {
                auto next = std::make_shared<std::vector<Entry>>(*list_);
                next->erase(next->begin() + (std::distance(it, list_->rend()) - 1));
                list_ = std::move(next);
                return;
            }
        }
    }
    /// Main thread: calls every entry of the list as it is now, in order.
    void raise() const {
        std::shared_ptr<const std::vector<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = list_;
        }
        for (const Entry& e : *snapshot)
            if (T* t = e.life.get()) (t->*e.op)();
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return list_->size();
    }
    bool empty() const { return size() == 0; }

  private:
    struct Entry {
        const T* target;
        Handle<T> life;
        Operation op;
    };
    mutable std::mutex mutex_;
    std::shared_ptr<const std::vector<Entry>> list_ = std::make_shared<const std::vector<Entry>>();
};

}  // namespace br
