#pragma once
// The static `instance` slot of a scene role: a handle kept per runtime, so it reads empty once its
// component is destroyed and every fresh runtime (every test) starts without one.

#include "platform/core/object.h"
#include "platform/core/runtime.h"

namespace br {

template <class T>
struct InstanceSlot {
    Handle<T> instance;
};

/// The slot of role T in the current runtime (null when no runtime exists).
template <class T>
Handle<T>* instanceSlotOf() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? &rt->local<InstanceSlot<T>>().instance : nullptr;
}

/// The registered T, or null.
template <class T>
T* registeredInstance() {
    Handle<T>* slot = instanceSlotOf<T>();
    return slot ? slot->get() : nullptr;
}

template <class T>
void registerInstance(T* self) {
    if (Handle<T>* slot = instanceSlotOf<T>()) *slot = self;
}

}  // namespace br
