#pragma once
// A scene object: name, tag, active flag, transform, components and children. Objects are owned by their
// scene (roots) or their parent (children); code refers to them through pointers for the length of a call
// and through br::Handle across frames.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/block_pool.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace br {

class Scene;

class GameObject final : public Object {
  public:
    /// Creates an active object at the root of the scene being built, or of the active scene.
    static GameObject* create(std::string name = "GameObject");
    /// Creates an object under `parent` (at the root when null).
    static GameObject* create(std::string name, GameObject* parent);
    ~GameObject() override;

    /// Objects come from the block pools, beside each other in the order a scene builds them.
    static void* operator new(std::size_t size) { return pool::acquire(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activation runs awake (first time), onEnable and onDisable of the whole subtree as needed.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Handle<GameObject> handle() { return Handle<GameObject>(this); }

    GameObject* parent() const { return parent_; }
    void setParent(GameObject* parent, bool worldPositionStays = true);
    const PooledVector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// The scene of this object's root.
    Scene* scene() const;
    /// Slash-joined names from the root.
    std::string path() const;

    template <class T, class... A>
    T* addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from br::Component");
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        c->setHookMask(hookMaskOf<T>());
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    /// Attaches a component made elsewhere (a clone); returns it.
    Component* addComponentInstance(std::unique_ptr<Component> c) {
        Component* raw = c.get();
        if (raw) attach(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// First component of type T on this object or its descendants (depth first).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (T* t = g->getComponent<T>()) return t;
        return nullptr;
    }
    const PooledVector<std::unique_ptr<Component>>& components() const { return components_; }
    /// True when a component here overrides a trigger or collision event (enabled or not).
    bool hearsPhysicsEvents() const { return physicsListeners_ > 0; }

    /// Marks the whole object to survive scene loads (applies to its root).
    void dontDestroyOnLoad();
    bool destroyRequested() const { return destroyRequested_; }

    /// First active object with this name (or slash path from a root) in the loaded scenes.
    static GameObject* find(std::string_view nameOrPath);
    static GameObject* findWithTag(std::string_view tag);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);

    /// Internal: for a walk over a whole scene, brings what the walk will touch of `g` into the caches
    /// in three steps, each taken closer ahead of the walk than the one before (each reads what the last
    /// brought in): 0 the object, 1 its list of components, 2 the components.
    static void prefetch(const GameObject* g, int step);
    /// How many objects ahead of a walk each step of prefetch() is best taken.
    static constexpr size_t prefetchDistance(int step) { return 8 * static_cast<size_t>(3 - step); }
    /// Internal: for the runtime.
    void syncActivation();
    void destroyNow();
    void teardown();
    void markDestroyRequested() { destroyRequested_ = true; }
    void removeComponentNow(Component* c);
    void syncComponent(Component* c);

  private:
    explicit GameObject(std::string name);
    friend class Scene;
    friend class SceneManager;
    friend class Runtime;

    void attach(std::unique_ptr<Component> c);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->collectInChildren(out, includeInactive);
    }
    std::unique_ptr<GameObject> detach();

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    PooledVector<std::unique_ptr<GameObject>> children_;
    PooledVector<std::unique_ptr<Component>> components_;
    int physicsListeners_ = 0;
};

template <class T>
T* Component::getComponent() const {
    return owner_ ? owner_->getComponent<T>() : nullptr;
}

/// Destroys an object or component at the end of the frame (or after `delay` seconds of game time).
void destroy(Object* target, float delay = 0.0f);

}  // namespace br
