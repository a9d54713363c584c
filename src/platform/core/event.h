#pragma once
// Ordered multicast notification. Entries are (target, operation) pairs: the same pair may be added twice
// (and is then called twice), remove() takes out the last equal entry, raise() calls every entry in order.
// A target that is a scene object is skipped once it has been destroyed.

#include <array>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"

namespace br {

template <class... Args>
class Event {
  public:
    /// Adds `op` of `target`. The target is not owned.
    template <class T>
    void add(T* target, void (T::*op)(Args...)) {
        Entry e = makeKey(target, op);
        e.fn = [target, op](Args... a) { (target->*op)(a...); };
        if constexpr (std::is_base_of_v<Object, T>) e.life = Handle<Object>(target);
        entries_.push_back(std::move(e));
    }
    /// Removes the last entry added for (target, op); does nothing when there is none.
    template <class T>
    void remove(T* target, void (T::*op)(Args...)) {
        removeKey(makeKey(target, op));
    }
    /// Adds a callable identified by `key` (and `tag`, to tell apart several callables of one key).
    void add(const void* key, std::function<void(Args...)> fn, int tag = 0) {
        Entry e;
        e.target = key;
        std::memcpy(e.op.data(), &tag, sizeof tag);
        e.opSize = sizeof tag;
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
    }
    void remove(const void* key, int tag = 0) {
        Entry e;
        e.target = key;
        std::memcpy(e.op.data(), &tag, sizeof tag);
        e.opSize = sizeof tag;
        removeKey(e);
    }
    /// Calls every entry in order. Entries added or removed by a handler take effect on the next raise.
    void raise(Args... args) const {
        auto copy = entries_;
        for (auto& e : copy) {
            if (e.life.wasSet() && !e.life) continue;
            e.fn(args...);
        }
    }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

  private:
    struct Entry {
        const void* target = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> op{};
        size_t opSize = 0;
        std::function<void(Args...)> fn;
        Handle<Object> life;
        bool sameAs(const Entry& o) const {
            return target == o.target && opSize == o.opSize &&
                   std::memcmp(op.data(), o.op.data(), opSize) == 0;
        }
    };

    template <class T, class Op>
    static Entry makeKey(T* target, Op op) {
        static_assert(sizeof(Op) <= 2 * sizeof(void*), "unsupported member pointer");
        Entry e;
        e.target = target;
        std::memcpy(e.op.data(), &op, sizeof(Op));
        e.opSize = sizeof(Op);
        return e;
    }
    void removeKey(const Entry& key) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->sameAs(key)) {
                entries_.erase(std::next(it).base());
                return;
            }
        }
    }

    std::vector<Entry> entries_;
};

}  // namespace br
