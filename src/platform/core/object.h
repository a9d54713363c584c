#pragma once
// Base of everything that lives in a scene (objects and components), and handles that read empty once
// their target is destroyed. A handle is a slot index plus a serial that is never reused in the process,
// so a stale handle cannot reach an object that took over its slot, not even in a later runtime.

#include <cstdint>
#include <string>
#include <vector>

namespace br {

class Object {
  public:
    Object();
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    uint32_t slot() const { return slot_; }
    uint64_t serial() const { return serial_; }

  protected:
    /// A copy is a new object with an identity of its own (for components copied by instantiate).
    Object(const Object&) : Object() {}

  private:
    uint32_t slot_ = 0;
    uint64_t serial_ = 0;
};

/// Resolves a slot and serial to the live object, or nullptr (also when no runtime exists).
Object* resolveObject(uint32_t slot, uint64_t serial);

namespace detail {

/// What a handle holds.
struct HandleIds {
    uint32_t slot = 0;
    uint64_t serial = 0;
};

/// While instantiate copies components, the handles copied into the copies are noted here, so that the
/// ones pointing into the copied tree can be turned to the copy's own objects afterwards. One per thread,
/// set only while a copy is being made.
struct HandleCopyLog {
    bool noting = false;
    std::vector<HandleIds*> handles;
};
extern thread_local HandleCopyLog* handleCopyLog;
void noteHandleCopy(HandleIds* h);
void forgetHandle(HandleIds* h);

}  // namespace detail

/// A reference to an object or component that reads empty once the target is destroyed.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {  // NOLINT: implicit by design, as a plain reference would be
        if (target) {
            ids_.slot = target->slot();
            ids_.serial = target->serial();
        }
    }
    template <class U>
    requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : Handle(other.get()) { noted(); }
    Handle(const Handle& o) : ids_(o.ids_) { noted(); }
    Handle& operator=(const Handle& o) {
        ids_ = o.ids_;
        noted();
        return *this;
    }
    ~Handle() {
        if (detail::handleCopyLog) detail::forgetHandle(&ids_);
    }

    T* get() const {
        if (ids_.serial == 0) return nullptr;
        return static_cast<T*>(resolveObject(ids_.slot, ids_.serial));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return ids_.serial == o.ids_.serial; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { ids_ = {}; }
    /// True when the handle was set to an object at some point (whether or not it still lives).
    bool wasSet() const { return ids_.serial != 0; }

  private:
    void noted() {
        if (detail::handleCopyLog) detail::noteHandleCopy(&ids_);
    }
    detail::HandleIds ids_;
};

/// The table behind handles; one per runtime.
class ObjectRegistry {
  public:
    uint32_t add(Object* o, uint64_t serial);
    void remove(uint32_t slot);
    Object* resolve(uint32_t slot, uint64_t serial) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.serial == serial ? s.ptr : nullptr;
    }
    size_t liveCount() const { return slots_.size() - free_.size(); }

  private:
    struct Slot {
        uint64_t serial = 0;
        Object* ptr = nullptr;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace br
