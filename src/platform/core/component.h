#pragma once
// A behaviour attached to a GameObject. The runtime calls its hooks at fixed moments:
//   awake        once, when its object is first active in the hierarchy (even if the component is disabled)
//   onEnable     on every transition of "enabled and active in hierarchy" to true
//   start        once, before its first update (or fixed update), while enabled and active
//   fixedUpdate  every physics step; update and lateUpdate every frame; all while enabled and active
//   onDisable    on every transition to false (also before destruction)
//   onDestroy    when it is destroyed, if it was ever awakened
// Physics events (trigger entered and left, collision entered) reach enabled components of active objects.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace br {

class GameObject;
class Transform;
class Collider;
struct Collision;

/// The hooks a component type may leave alone: the runtime calls each only on components whose type
/// overrides it, and reports contacts only to objects with a component that overrides a physics event.
enum HookMask : uint8_t {
    kFixedUpdateHook = 1,
    kUpdateHook = 2,
    kLateUpdateHook = 4,
    kPhysicsEventHooks = 8,
    kAllHooks = 15,
};

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;
    Component& operator=(const Component&) = delete;

    /// Components come from pools by size (see component_pool.cpp), so that a frame's calls walk
    /// memory in order.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    /// A copy of this component's settings for a copied object (instantiate), not yet attached; null
    /// when the type cannot be copied. Types derived from Copyable<T> copy every field.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* getComponent() const;

    // Hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}

    /// Starts a routine owned by this component: it runs at once up to its first wait, then resumes on
    /// game time. It ends when this component is destroyed or its object becomes inactive.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    /// Calls `fn` after `delay` seconds of game time; `name` lets cancelInvoke/isInvoking find it.
    void invoke(std::string_view name, std::function<void()> fn, float delay);
    /// Calls `fn` after `delay` seconds, then every `rate` seconds, on game time.
    void invokeRepeating(std::string_view name, std::function<void()> fn, float delay, float rate);
    void cancelInvoke();
    void cancelInvoke(std::string_view name);
    bool isInvoking() const;
    bool isInvoking(std::string_view name) const;

    /// Internal state, for the runtime.
    struct State {
        bool awakened = false;
        bool started = false;
        int liveIndex[3] = {-1, -1, -1};  // in the runtime's fixedUpdate, update and lateUpdate lists
        int routines = 0;
    };
    State& state() { return state_; }
    /// The hooks this component's type overrides (HookMask bits); every hook unless its type was known
    /// where it was made. Set before the component is attached.
    uint8_t hookMask() const { return hooks_; }
    void setHookMask(uint8_t mask) { hooks_ = mask; }

  protected:
    /// Copies the enabled flag (and the hooks of the type) only: the copy belongs to no object and has
    /// run no hook.
    Component(const Component& o) : Object(o), enabled_(o.enabled_), hooks_(o.hooks_) {}

  private:
    friend class GameObject;
    friend class Runtime;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    uint8_t hooks_ = kAllHooks;
    State state_;
};

namespace detail {
// A hook is left alone when naming it in T still names the base's function.
template <class T, class F>
constexpr bool inherited(F T::*) {
    return false;
}
template <class F>
constexpr bool inherited(F Component::*) {
    return true;
}
template <class T>
concept InheritsFixedUpdate = requires {
    requires inherited(&T::fixedUpdate);
};
template <class T>
concept InheritsUpdate = requires {
    requires inherited(&T::update);
};
template <class T>
concept InheritsLateUpdate = requires {
    requires inherited(&T::lateUpdate);
};
template <class T>
concept InheritsPhysicsEvents = requires {
    requires inherited(&T::onTriggerEnter) && inherited(&T::onTriggerExit) && inherited(&T::onCollisionEnter);
};
}  // namespace detail

/// The HookMask of component type T, known where T is.
template <class T>
constexpr uint8_t hookMaskOf() {
    return static_cast<uint8_t>((detail::InheritsFixedUpdate<T> ? 0 : kFixedUpdateHook) |
                                (detail::InheritsUpdate<T> ? 0 : kUpdateHook) |
                                (detail::InheritsLateUpdate<T> ? 0 : kLateUpdateHook) |
                                (detail::InheritsPhysicsEvents<T> ? 0 : kPhysicsEventHooks));
}

/// Gives a component type a clone() that copies every field (handles keep their targets).
template <class Self, class Base = Component>
class Copyable : public Base {
  public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

}  // namespace br
