/*
 * Keeps the list of scenes that can be loaded and swaps the active one, while a second, persistent
 * scene lives through loads. loadScene only records an index in pending_; the runtime later calls
 * performPendingLoad, which destroys the old roots, builds the new scene, activates its objects
 * and then tells the sceneLoaded callbacks. destroyAll empties both scenes when the runtime ends.
 */
#include "platform/core/scene.h"

#include <atomic>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

// Tells the runtime's systems that a whole scene's objects are going, so that they can let them go in bulk.
struct TeardownScope {
    TeardownScope() { Runtime::current().runPhase(Phase::SceneTeardownBegins); }
    // Runs on leaving the scope, so each begin phase is matched by an end phase.
    ~TeardownScope() { Runtime::current().runPhase(Phase::SceneTeardownEnds); }
    TeardownScope(const TeardownScope&) = delete;
    TeardownScope& operator=(const TeardownScope&) = delete;
};

// A teardown walks the roots from the last one.
void prefetchAhead(const PooledVector<std::unique_ptr<GameObject>>& roots) {
    // The root at n - 1 - d is destroyed d turns from now: with 10 roots and a distance of 4, that
    // is index 5. The test n > d keeps the unsigned subtraction from wrapping.
    const size_t n = roots.size();
    for (int step = 0; step < 3; ++step)
        if (const size_t d = GameObject::prefetchDistance(step); n > d)
            GameObject::prefetch(roots[n - 1 - d].get(), step);
}

}  // namespace

Scene::Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
// Defined here, where GameObject is a complete type, as deleting the owned roots needs it.
Scene::~Scene() = default;

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>(-1, "Untitled")),
      persistent_(std::make_unique<Scene>(-1, "DontDestroyOnLoad")) {}

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::get() { return Runtime::current().scenes(); }

void SceneManager::addToBuild(std::string name, SceneBuilder builder) {
    build_.push_back({std::move(name), std::move(builder)});
}

// Of scenes with the same name the first added is found; the others can be loaded by index only.
int SceneManager::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string SceneManager::nameOf(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) return {};
    return build_[static_cast<size_t>(buildIndex)].name;
}

bool SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) {
        Log::error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list");
        return false;
    }
    // The last valid request before the load wins, and a refused one leaves an earlier request in
    // place.
    pending_ = buildIndex;
    return true;
}

bool SceneManager::loadScene(std::string_view name) {
    int i = buildIndexOf(name);
    if (i < 0) {
        Log::error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it is not in the build list");
        return false;
    }
    pending_ = i;
    return true;
}

// The pointers are good only until a root is destroyed; a caller that runs hooks while walking
// them needs handles, as performPendingLoad does.
std::vector<GameObject*> SceneManager::allRoots() const {
    std::vector<GameObject*> out;
    out.reserve(active_->roots_.size() + persistent_->roots_.size());
    for (auto& r : active_->roots_) out.push_back(r.get());
    for (auto& r : persistent_->roots_) out.push_back(r.get());
    return out;
}

namespace {
std::atomic<int> g_loading{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");
}  // namespace

bool sceneLoadInProgress() { return g_loading.load() > 0; }

void SceneManager::performPendingLoad() {
    if (pending_ < 0) return;
    // Counts the load for sceneLoadInProgress and takes it back on every way out, a throwing
    // builder included.
    struct Loading {
        Loading() { ++g_loading; }
        ~Loading() { --g_loading; }
    } loading;
    int index = pending_;
    // Cleared before any hook or builder runs, so a loadScene call made by one of them is kept for
    // the next load.
    pending_ = -1;
    {
        // Roots are destroyed one at a time because hooks may destroy or create others.
        TeardownScope teardown;
        // Relies on destroyNow taking the root out of roots_; the loop ends only when the list is
        // empty.
        while (!active_->roots_.empty()) {
            prefetchAhead(active_->roots_);
            active_->roots_.back()->destroyNow();
        }
    }
    active_ = std::make_unique<Scene>(index, build_[static_cast<size_t>(index)].name);
    Log::info("scene loaded: " + active_->name() + " (" + std::to_string(index) + ")");
    building_ = active_.get();
    // Copied, because a builder that calls addToBuild may move build_ and with it the function
    // being run.
    auto builder = build_[static_cast<size_t>(index)].builder;
    if (builder) builder(*active_);
    building_ = nullptr;
    // Awake may move a root to the persistent set (or destroy it), which shifts the list: walk a copy.
    // The persistent set is walked too, for roots the builder made persistent (syncing the others is a
    // no-op).
    std::vector<Handle<GameObject>> built;
    for (GameObject* r : allRoots()) built.emplace_back(r);
    for (size_t i = 0; i < built.size(); ++i) {
        for (int step = 0; step < 3; ++step)
            if (const size_t d = GameObject::prefetchDistance(step); i + d < built.size())
                GameObject::prefetch(built[i + d].get(), step);
        // A root destroyed by an earlier one's activation has an empty handle and is skipped.
        if (GameObject* g = built[i].get()) g->syncActivation();
    }
    // Copied so that a callback may change sceneLoaded while the list is walked.
    auto callbacks = sceneLoaded;
    for (auto& cb : callbacks) cb(*active_);
}

void SceneManager::destroyAll() {
    // A load still asked for is dropped, as nothing will be left to run it.
    pending_ = -1;
    TeardownScope teardown;
    // The active scene goes before the persistent one, so its objects can still reach persistent
    // ones as they are destroyed.
    for (Scene* s : {active_.get(), persistent_.get()})
        while (!s->roots_.empty()) {
            prefetchAhead(s->roots_);
            s->roots_.back()->destroyNow();
        }
}

}  // namespace br
