#pragma once
// The runtime: one per game process (and one per test). It owns the objects, scenes, time, routines,
// the preference store and every per-runtime service, and runs the frame.
//
// One frame (tick):
//   1. start           pending starts of components enabled since the last frame
//   2. fixed steps     as many 0.02 s steps as scaled time allows (capped): fixedUpdate, then the
//                      FixedStep hooks (physics step, trigger and collision events); then, once, the
//                      AfterFixedSteps hooks (bodies show the pose between their last two steps)
//   3. update          start of components enabled during the fixed steps, then update
//   4. invokes         delayed and repeated calls that are due
//   5. routines        routines whose wait is over resume
//   6. late update
//   7. dispatcher      work posted from other threads
//   8. render          Render hooks (the window draws here)
//   9. end of frame    EndOfFrame hooks, a retry of refused preference writes when due, destroy what was
//                      destroyed this frame, then a pending scene load
//
// While the game has lost its focus (a full-screen ad, the page or app in the background) scaled time
// stands whatever the time scale says: steps 2 to 6 run only for the objects that hold the focus (the ad
// on screen); the dispatcher, render and end of frame run as always.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/dispatcher.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/store/pref_store.h"

namespace br {

class Component;
class GameObject;

struct RuntimeOptions {
    /// Directory for the preference database, analytics and logs; empty: nothing is written to disk.
    std::string dataDir;
    /// "desktop" or "android".
    std::string platform = "desktop";
    /// The store to use; null: the SQLite store under dataDir, or memory when dataDir is empty.
    std::unique_ptr<PrefStore> store;
    /// Held until the store is closed: the data directory's lock (see DataDirLock), taken by the caller.
    std::shared_ptr<const void> dataDirLock;
};

/// FixedStep runs in every fixed step; AfterFixedSteps once a frame after the last of them (even when
/// there was none), before the updates. SceneTeardownBegins and SceneTeardownEnds run around the
/// destruction of a whole scene's objects (a load, or the runtime's end), so that a system can let them
/// go in bulk.
enum class Phase { FixedStep, AfterFixedSteps, Render, EndOfFrame, SceneTeardownBegins, SceneTeardownEnds };

/// Why the game lost its focus. Each reason counts its losses; the focus is back once every count is 0.
enum class FocusReason : uint8_t { FullScreenAd, Background };
inline constexpr int kFocusReasons = 2;

class Runtime {
  public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The live runtime; asserts that one exists.
    static Runtime& current();
    static Runtime* currentOrNull();

    /// Runs one frame of `realSeconds` of real time.
    void tick(double realSeconds);
    /// Carries out a requested scene load at once (to start a game or a test outside the frame).
    void finishPendingLoad();

    const RuntimeOptions& options() const { return options_; }
    ObjectRegistry& registry() { return registry_; }
    SceneManager& scenes() { return *scenes_; }
    TimeState& time() { return time_; }
    PrefStore& prefs() { return *store_; }
    MainThreadDispatcher& dispatcher() { return dispatcher_; }

    /// A per-runtime instance of T, default-constructed on first use, destroyed with the runtime
    /// (in reverse order of creation, after every scene object).
    template <class T>
    T& local() {
        auto it = locals_.find(std::type_index(typeid(T)));
        if (it != locals_.end()) return *static_cast<T*>(it->second.get());
        auto holder = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        T* raw = static_cast<T*>(holder.get());
        locals_.emplace(std::type_index(typeid(T)), holder);
        localOrder_.push_back(std::move(holder));
        return *raw;
    }

    /// The game's focus, as a phone app has it. Losing it does not touch the time scale: the values
    /// scenes set meanwhile stand when it comes back.
    void loseFocus(FocusReason reason);
    /// Gives back one loss of `reason`; one that was never lost is logged and ignored.
    void regainFocus(FocusReason reason);
    bool hasFocus() const { return focusLost_ == 0; }
    int focusLosses(FocusReason reason) const { return focusLosses_[static_cast<int>(reason)]; }
    /// `root` and everything under it keep running while the focus is away (the ad on screen). The
    /// mark ends with the object.
    void holdFocus(GameObject* root);
    /// True while the focus is there, or when `g` lies under an object that holds it.
    bool runsNow(const GameObject* g) const;

    /// Registers a hook for a phase of the frame; returns an id for removeHook.
    int addHook(Phase phase, std::function<void()> fn);
    void removeHook(int id);
    /// Internal: the scene manager runs the teardown phases.
    void runPhase(Phase phase) { runHooks(phase); }

    // Internal: component bookkeeping used by GameObject and Component.
    void componentWentLive(Component* c);
    void componentWentDead(Component* c);
    void requestDestroy(Object* target, float delay);
    RoutineId startRoutine(Component* owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutinesOf(Component* owner);
    void addInvoke(Component* owner, std::string name, std::function<void()> fn, float delay, float rate);
    void cancelInvokes(const Component* owner, const std::string* name);
    bool isInvoking(const Component* owner, const std::string* name) const;
    size_t routineCount() const { return routines_.size(); }
    size_t liveComponentCount() const { return liveCount_; }

  private:
    // The components to call each frame, one list per hook, in the order they went live; null where one
    // went dead (squeezed out after the pass).
    struct HookList {
        std::vector<Component*> items;
        size_t dead = 0;
    };
    void runPendingStarts();
    void runFixedSteps();
    void runUpdates(int list, void (Component::*hook)());
    void runInvokes();
    void runRoutines();
    void runHooks(Phase phase);
    void runDestroys();
    void compactLive(int list);
    bool routineReady(const RoutineWait& w) const;
    bool runsNow(const Component* c) const;

    struct RoutineEntry {
        RoutineId id;
        Handle<Component> owner;
        Routine::Handle handle;
        bool dead = false;
    };
    struct InvokeEntry {
        Handle<Component> owner;
        std::string name;
        std::function<void()> fn;
        double due;
        float rate;  // <= 0: once
        bool dead = false;
    };
    struct HookEntry {
        int id;
        Phase phase;
        std::function<void()> fn;
    };
    struct DelayedDestroy {
        Handle<Object> target;
        double due;
    };

    RuntimeOptions options_;
    Runtime* previous_ = nullptr;
    ObjectRegistry registry_;
    TimeState time_;
    MainThreadDispatcher dispatcher_;
    std::unique_ptr<PrefStore> store_;
    std::unique_ptr<SceneManager> scenes_;
    HookList hookLists_[3];  // fixedUpdate, update, lateUpdate
    size_t liveCount_ = 0;
    std::vector<Handle<Component>> pendingStart_;
    std::vector<Handle<Component>> startsWaiting_;  // scratch of runPendingStarts
    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutineId_ = 1;
    std::vector<InvokeEntry> invokes_;
    std::vector<HookEntry> hooks_;
    int nextHookId_ = 1;
    std::vector<Handle<Object>> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> locals_;
    std::vector<std::shared_ptr<void>> localOrder_;
    int focusLosses_[kFocusReasons] = {};
    int focusLost_ = 0;
    std::vector<Handle<GameObject>> focusHolders_;
};

}  // namespace br
