/*
 * Gives each object a process-wide serial and a slot in the current runtime's registry, through
 * which handles find it again. Freed slots are reused, and comparing serials tells the old
 * occupant from the new one.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/core/runtime.h"

namespace br {
namespace {
// Starts at 1 because serial 0 marks an empty handle.
std::atomic<uint64_t> g_nextSerial{1};
}

Object::Object() {
    serial_ = g_nextSerial.fetch_add(1, std::memory_order_relaxed);
    Runtime* rt = Runtime::currentOrNull();
    assert(rt && "create a br::Runtime before creating scene objects");
    if (rt) slot_ = rt->registry().add(this, serial_);
}

Object::~Object() {
    Runtime* rt = Runtime::currentOrNull();
    // The object may outlive its runtime, and its slot number may then belong to another object in
    // the current one, so the slot is freed only on a match.
    if (rt && rt->registry().resolve(slot_, serial_) == this) rt->registry().remove(slot_);
}

Object* resolveObject(uint32_t slot, uint64_t serial) {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->registry().resolve(slot, serial) : nullptr;
}

uint32_t ObjectRegistry::add(Object* o, uint64_t serial) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[slot] = {serial, o};
    return slot;
}

void ObjectRegistry::remove(uint32_t slot) {
    if (slot >= slots_.size()) return;
    slots_[slot] = {};
    free_.push_back(slot);
}

namespace detail {

thread_local HandleCopyLog* handleCopyLog = nullptr;

void noteHandleCopy(HandleIds* h) {
    if (handleCopyLog->noting) handleCopyLog->handles.push_back(h);
}

// A handle that is destroyed must leave the log, or the log would keep a dangling pointer.
void forgetHandle(HandleIds* h) {
    std::vector<HandleIds*>& v = handleCopyLog->handles;
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}

}  // namespace detail

}  // namespace br
