/*
 * Keeps the object tree and drives the components' lifecycle hooks from it. Ownership sits in
 * unique_ptr lists, a parent's children_ or a scene's roots_, and re-parenting moves the pointer
 * between them through detach(). A changed active flag or parent, or an added component, ends in
 * syncActivation() or syncComponent(), which compare the wanted state with live_ and awakened and
 * run the hooks that are due. Destruction runs teardown() while the tree is still whole, then
 * detaches and frees the object. Routines, timed calls and deferred destruction are handed to the
 * current Runtime.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

namespace br {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}

// Runs no onDisable or onDestroy; those come from teardown(). Left to member destruction,
// components_ would go before children_, since it is declared later.
GameObject::~GameObject() {
    // Children and components go first, while this object is still whole.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::create(std::string name) { return create(std::move(name), nullptr); }

GameObject* GameObject::create(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        Scene& s = Runtime::current().scenes().targetScene();
        raw->scene_ = &s;
        s.roots_.push_back(std::move(obj));
    }
    // The object has no components yet, so this only works out activeInHierarchy_, which starts
    // false.
    raw->syncActivation();
    return raw;
}

// Step 1 reads the list pointer out of the object and step 2 reads the pointers in that list, so
// the steps must run in order. By prefetchDistance() they are taken 24, 16 and 8 objects ahead.
void GameObject::prefetch(const GameObject* g, int step) {
    if (!g) return;
    switch (step) {
        case 0:
            br::prefetch(g, sizeof(GameObject));
            break;
        case 1:
            br::prefetch(g->components_.data(), g->components_.size() * sizeof(g->components_[0]));
            break;
        default:
            for (const auto& c : g->components_) br::prefetch(c.get(), 256);
            break;
    }
}

Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    syncActivation();
}

// The hook mask must be set before this call, because physicsListeners_ is counted from it here
// and counted down from it on removal. The owner is set first so that awake and onEnable can
// already reach the object.
void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    if (raw->hookMask() & kPhysicsEventHooks) ++physicsListeners_;
    components_.push_back(std::move(c));
    syncComponent(raw);
}

void GameObject::syncComponent(Component* c) {
    Runtime& rt = Runtime::current();
    if (rt.scenes().building()) return;  // the builder's scene is synced when it returns
    // Awake depends on the object alone, so a disabled component still gets it. The flag is set
    // before the call, so a nested sync from inside awake does not run it twice.
    if (activeInHierarchy_ && !c->state_.awakened) {
        c->state_.awakened = true;
        c->awake();
    }
    // Worked out after awake, so a component that disables itself there gets no onEnable.
    bool want = c->enabled_ && activeInHierarchy_;
    if (want && !c->live_) {
        // Set before the hook: if onEnable calls setEnabled(false), the nested sync finds the
        // component live and runs onDisable.
        c->live_ = true;
        rt.componentWentLive(c);
        c->onEnable();
    } else if (!want && c->live_) {
        c->live_ = false;
        rt.componentWentDead(c);
        c->onDisable();
    }
}

void GameObject::syncActivation() {
    Runtime& rt = Runtime::current();
    if (rt.scenes().building()) {
        // Hooks wait for the end of the build; keep the flag right for the builder's own queries.
        activeInHierarchy_ = false;
        return;
    }
    bool was = activeInHierarchy_;
    // The parent's flag must already be up to date, which is why the walk goes from the top down.
    // An object with activeSelf_ true under an inactive parent comes out inactive.
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // Routines stop only when the object itself goes inactive, and before any onDisable here;
    // disabling a component leaves its routines running.
    if (was && !activeInHierarchy_) {
        for (auto& c : components_) rt.stopRoutinesOf(c.get());
    }
    // Hooks may add components or children: index, and re-read the size every step.
    for (size_t i = 0; i < components_.size(); ++i) syncComponent(components_[i].get());
    // A child's hook may move a child elsewhere, which shifts the list: walk a copy, and skip children
    // that have left.
    std::vector<Handle<GameObject>> kids;
    kids.reserve(children_.size());
    // Handles, so that a child destroyed by a sibling's hook reads empty instead of dangling.
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& h : kids)
        if (GameObject* ch = h.get(); ch && ch->parent_ == this) ch->syncActivation();
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Starts at the new parent itself, so making an object its own parent is refused as well.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::error("setParent: cannot make " + name_ + " a child of its own descendant");
            return;
        }
    // World values are read before the relink, while they still follow from the old parent chain.
    glm::vec3 pos = transform_.position();
    glm::quat rot = transform_.rotation();
    glm::vec3 scale = transform_.lossyScale();
    Scene* oldScene = scene();
    // Must come before parent_ and scene_ change, since detach() uses them to pick the list to
    // search.
    std::unique_ptr<GameObject> self = detach();
    if (newParent) {
        parent_ = newParent;
        scene_ = nullptr;
        newParent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        // An object moved to the top level stays in the scene its former root belonged to.
        scene_ = oldScene;
        oldScene->roots_.push_back(std::move(self));
    }
    transform_.parentChanged();
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        glm::vec3 ps = parent_ ? parent_->transform_.lossyScale() : glm::vec3(1.0f);
        // A zero parent scale would divide by zero, so that axis is divided by 1. Otherwise a
        // world scale of 6 under a parent scale of 2 gives a local scale of 3.
        for (int i = 0; i < 3; ++i) ps[i] = ps[i] == 0.0f ? 1.0f : ps[i];
        transform_.setLocalScale(scale / ps);
    }
    syncActivation();
}

// Takes the object out of its owner's list and hands ownership to the caller; parent_ and scene_
// keep their old values for the caller to update. The object must be in that list.
std::unique_ptr<GameObject> GameObject::detach() {
    auto& list = parent_ ? parent_->children_ : scene()->roots_;
    // From the back: scenes are torn down from their last root, so that stays constant per object.
    auto rit = std::find_if(list.rbegin(), list.rend(), [this](auto& p) { return p.get() == this; });
    // A reverse iterator's base() lies one past its element, hence the step. For the last of three
    // entries, next(rit).base() is index 2, the entry itself.
    auto it = std::next(rit).base();
    std::unique_ptr<GameObject> self = std::move(*it);
    list.erase(it);
    return self;
}

void GameObject::dontDestroyOnLoad() {
    GameObject* root = this;
    while (root->parent_) root = root->parent_;
    Scene& persistent = Runtime::current().scenes().persistentScene();
    if (root->scene_ == &persistent) return;
    std::unique_ptr<GameObject> self = root->detach();
    root->scene_ = &persistent;
    persistent.roots_.push_back(std::move(self));
}

// Works in two passes, so every onDisable on this object comes before its first onDestroy. Each
// flag is cleared before its hook, so a repeated teardown does not run the hook again. A component
// that never woke gets no onDestroy.
void GameObject::teardown() {
    Runtime& rt = Runtime::current();
    destroyRequested_ = true;
    // Children first; hooks may add to the lists, so index. A child's hook may also move the child away,
    // which shifts the next one into its place.
    for (size_t i = 0; i < children_.size();) {
        GameObject* ch = children_[i].get();
        ch->teardown();
        if (i < children_.size() && children_[i].get() == ch) ++i;
    }
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        rt.stopRoutinesOf(c);
        if (c->live_) {
            c->live_ = false;
            rt.componentWentDead(c);
            c->onDisable();
        }
    }
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->state_.awakened) {
            c->state_.awakened = false;
            c->onDestroy();
        }
    }
}

void GameObject::destroyNow() {
    teardown();
    std::unique_ptr<GameObject> self = detach();
    self.reset();
}

void GameObject::removeComponentNow(Component* c) {
    Runtime& rt = Runtime::current();
    auto has = [&] {
        return std::any_of(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    };
    if (!has()) return;
    rt.stopRoutinesOf(c);
    if (c->live_) {
        c->live_ = false;
        rt.componentWentDead(c);
        c->onDisable();
    }
    if (c->state_.awakened) {
        c->state_.awakened = false;
        c->onDestroy();
    }
    // Searched again because the hooks above may have changed the list.
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end()) return;
    // Keeps the component alive past the erase, so its hook mask can still be read; it is freed on
    // return.
    std::unique_ptr<Component> keep = std::move(*it);
    components_.erase(it);
    if (c->hookMask() & kPhysicsEventHooks) --physicsListeners_;
}

namespace {
// An inactive object hides its whole subtree. A parent is matched before its children, and an
// earlier child's subtree before a later child.
GameObject* findIn(GameObject* g, std::string_view name) {
    if (!g->activeInHierarchy()) return nullptr;
    if (g->name() == name) return g;
    for (auto& c : g->children())
        if (GameObject* f = findIn(c.get(), name)) return f;
    return nullptr;
}
// Iterates the child lists directly, so the callback must not change them.
template <class F>
void walkActive(GameObject* g, F&& f) {
    if (!g->activeInHierarchy()) return;
    f(g);
    for (auto& c : g->children()) walkActive(c.get(), f);
}
}  // namespace

GameObject* GameObject::find(std::string_view nameOrPath) {
    auto roots = Runtime::current().scenes().allRoots();
    size_t slash = nameOrPath.find('/');
    // "A/B/C" looks for an active root "A" and asks its transform for "B/C". If that gives nothing
    // active, later roots of the same name are tried.
    if (slash != std::string_view::npos) {
        std::string_view first = nameOrPath.substr(0, slash);
        for (GameObject* r : roots) {
            if (r->name() != first || !r->activeInHierarchy()) continue;
            Transform* t = r->transform().find(nameOrPath.substr(slash + 1));
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    for (GameObject* r : roots)
        if (GameObject* f = findIn(r, nameOrPath)) return f;
    return nullptr;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
    auto all = findGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* r : Runtime::current().scenes().allRoots())
        walkActive(r, [&](GameObject* g) {
            if (g->tag() == tag) out.push_back(g);
        });
    return out;
}

void destroy(Object* target, float delay) { Runtime::current().requestDestroy(target, delay); }

// Component members that need GameObject.
Component::~Component() {
    if (Runtime* rt = Runtime::currentOrNull()) {
        if (live_) rt->componentWentDead(this);
        rt->cancelInvokes(this, nullptr);
    }
}

Transform& Component::transform() const { return owner_->transform(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an owner only the flag is kept; attach() acts on it later.
    if (owner_) owner_->syncComponent(this);
}

// Needs an active object, not an enabled component. The active flag is set before hooks run, so
// awake and onEnable may start routines. Returns 0 when refused.
RoutineId Component::startRoutine(Routine routine) {
    if (!owner_ || !owner_->activeInHierarchy()) {
        Log::warning("routine not started: object " + (owner_ ? owner_->name() : std::string("?")) +
                     " is inactive");
        return 0;
    }
    return Runtime::current().startRoutine(this, std::move(routine));
}
void Component::stopRoutine(RoutineId id) { Runtime::current().stopRoutine(id); }
void Component::stopAllRoutines() { Runtime::current().stopRoutinesOf(this); }

void Component::invoke(std::string_view name, std::function<void()> fn, float delay) {
    Runtime::current().addInvoke(this, std::string(name), std::move(fn), delay, 0.0f);
}
void Component::invokeRepeating(std::string_view name, std::function<void()> fn, float delay, float rate) {
    // A rate of zero or less is passed as 0, exactly what invoke() passes for a single call.
    Runtime::current().addInvoke(this, std::string(name), std::move(fn), delay, rate > 0.0f ? rate : 0.0f);
}
void Component::cancelInvoke() { Runtime::current().cancelInvokes(this, nullptr); }
void Component::cancelInvoke(std::string_view name) {
    std::string n(name);
    Runtime::current().cancelInvokes(this, &n);
}
bool Component::isInvoking() const { return Runtime::current().isInvoking(this, nullptr); }
bool Component::isInvoking(std::string_view name) const {
    std::string n(name);
    return Runtime::current().isInvoking(this, &n);
}

}  // namespace br
