/*
 * Runs the game frame by frame: tick moves the clocks in time_ and then calls the stages, which
 * share the runtime's lists of starts, live components, routines, invokes, hooks and destroys.
 * Code called from a stage may change these lists, so the update, routine and invoke passes fix
 * their length up front, mark or null what ends, and squeeze it out afterwards. Destruction is
 * queued by requestDestroy and carried out by runDestroys near the end of tick, around a pending
 * scene load. The constructor makes the runtime current, on which the Time facade and the scene
 * code depend.
 */
#include "platform/core/runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/memory_pref_store.h"
#include "platform/store/sqlite_pref_store.h"

namespace br {
namespace {
// The newest runtime. Each one keeps its predecessor in previous_ and puts it back when it ends,
// so nested runtimes must end in reverse order of creation.
Runtime* g_current = nullptr;
// A wait ends on the frame its time is reached; the tolerance absorbs summing 1/60 s steps.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    previous_ = g_current;
    // Set before the store and the scene manager are made, so that code they call already reaches
    // this runtime through current().
    g_current = this;
    if (options_.store) {
        store_ = std::move(options_.store);
    } else if (!options_.dataDir.empty() && ensureDir(options_.dataDir)) {
        store_ = SqlitePrefStore::open(options_.dataDir + "/prefs.db");
    } else {
        // A directory that cannot be made is logged and the game goes on with preferences in
        // memory, which last only as long as the runtime. An empty dataDir takes the same path
        // without the error.
        if (!options_.dataDir.empty()) Log::error("cannot create data directory " + options_.dataDir);
        store_ = std::make_unique<MemoryPrefStore>();
    }
    scenes_ = std::make_unique<SceneManager>();
}

Runtime::~Runtime() {
    // Scene objects go first, while the hooks, locals and store still exist and current() still
    // returns this runtime: destroyAll runs the teardown phases through it.
    scenes_->destroyAll();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    invokes_.clear();
    scenes_.reset();
    hooks_.clear();
    // The map and localOrder_ share ownership, so clearing the map destroys nothing; popping
    // localOrder_ from the back then gives the reverse order of creation.
    locals_.clear();
    while (!localOrder_.empty()) localOrder_.pop_back();
    // Closed after the locals, whose destructors may still use it, and before options_ lets go of
    // the data directory's lock, since members are destroyed after this body.
    store_.reset();
    g_current = previous_;
}

Runtime& Runtime::current() {
    assert(g_current && "no br::Runtime exists: create one first");
    // The assert is gone in builds with NDEBUG; this stops those before a null reference is handed
    // out.
    if (!g_current) std::abort();
    return *g_current;
}

Runtime* Runtime::currentOrNull() { return g_current; }

void Runtime::tick(double realSeconds) {
    TimeState& t = time_;
    // Counted before any stage runs, so a wait begun in the last frame has a smaller frame number
    // and may end in this one.
    ++t.frameCount;
    // A NaN frame time would poison every clock and the accumulator for good: count it as no time.
    if (std::isnan(realSeconds)) realSeconds = 0.0;
    // A long stall is cut to the maximum, and unscaledTime moves by the cut value. With a maximum
    // of 0.1, a stall of 3 s moves it by 0.1 s, so waitRealtime counts that and not the wall
    // clock.
    double real = std::clamp(realSeconds, 0.0, static_cast<double>(t.maximumDeltaTime));
    t.unscaledDeltaTime = static_cast<float>(real);
    t.unscaledTime += real;
    // Without the focus scaled time stands, but the time scale keeps what scenes set meanwhile.
    double scaled = hasFocus() ? real * std::max(0.0f, t.timeScale) : 0.0;
    t.deltaTime = static_cast<float>(scaled);
    t.time += scaled;

    runPendingStarts();
    // Without the focus the fixed steps and the invokes are skipped for every object, holders of
    // the focus included; the updates and routines are instead filtered one by one through
    // runsNow.
    if (hasFocus()) {
        t.accumulator += scaled;
        runFixedSteps();
        runHooks(Phase::AfterFixedSteps);
        runPendingStarts();
    }
    runUpdates(1, &Component::update);
    if (hasFocus()) runInvokes();
    runRoutines();
    runUpdates(2, &Component::lateUpdate);
    dispatcher_.drain();
    runHooks(Phase::Render);
    runHooks(Phase::EndOfFrame);
    store_->retryPending();
    // Objects queued by requestDestroy stay until here, so late update and the render hooks still
    // find them.
    runDestroys();
    // A load tears down the whole active scene, so it comes after the passes that walk components
    // and routines.
    if (scenes_->loadPending()) {
        scenes_->performPendingLoad();
        runDestroys();
    }
}

// Does what the end of tick does without moving the clocks; starts of the new scene stay queued
// until the next tick.
void Runtime::finishPendingLoad() {
    runDestroys();
    if (scenes_->loadPending()) {
        scenes_->performPendingLoad();
        runDestroys();  // as at the end of a frame: what the new scene's awakes destroyed is gone before
                        // start
    }
}

void Runtime::runPendingStarts() {
    // Starts may enable further components; those start in the same pass.
    // Those that may not run without the focus wait for it.
    // The two lists trade places and keep their room: a level's worth of starts would otherwise grow a
    // new list from nothing at each load.
    std::vector<Handle<Component>>& waiting = startsWaiting_;
    waiting.clear();
    // The size is read anew each turn because start may append to the list. The append may also
    // move the list, so only the component pointer is used after the call.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        // A component switched on, off and on again before its start is queued twice; the started
        // flag drops the second entry.
        if (!c || c->state().started || !c->isActiveAndEnabled()) continue;
        if (!runsNow(c)) {
            waiting.push_back(pendingStart_[i]);
            continue;
        }
        // Set before the call: a start that switches its own component off and on would otherwise
        // queue it again in componentWentLive.
        c->state().started = true;
        c->start();
    }
    // A component that is not live now is queued again when it next goes live.
    pendingStart_.swap(waiting);
    waiting.clear();
}

void Runtime::runFixedSteps() {
    TimeState& t = time_;
    int steps = 0;
    const double step = t.fixedDeltaTime;
    // With a step of 0.02 and 0.05 in the accumulator, two steps run and 0.01 is carried to the
    // next frame.
    while (t.accumulator + kTimeTolerance >= step && steps < t.maxFixedStepsPerFrame) {
        t.accumulator -= step;
        t.fixedTime += step;
        // While this is set, Time::time and Time::deltaTime give the fixed clock, so the same code
        // works in fixedUpdate and in update.
        t.inFixedStep = true;
        runUpdates(0, &Component::fixedUpdate);
        runHooks(Phase::FixedStep);
        t.inFixedStep = false;
        ++steps;
    }
    // Spiral of death guard: drop what the cap did not let us simulate.
    if (steps == t.maxFixedStepsPerFrame && t.accumulator > step) t.accumulator = 0.0;
    // The tolerance lets a step run slightly early: 0.0199995 with a step of 0.02 leaves
    // -0.0000005, which must not be carried over as a debt.
    if (t.accumulator < 0.0) t.accumulator = 0.0;
}

void Runtime::runUpdates(int list, void (Component::*hook)()) {
    // Components that go live during the pass join the list but wait for the next pass.
    std::vector<Component*>& items = hookLists_[list].items;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        // The slot is read on each turn, so a component that an earlier one switched off or
        // destroyed is null by now and is not called. One that has not started yet is passed over
        // until its start has run.
        if (!c || !c->state().started || !runsNow(c)) continue;
        (c->*hook)();
    }
    compactLive(list);
}

// Closes the gaps in place and keeps the order. Each moved component gets its new index, by which
// componentWentDead finds its slot: A, null, B becomes A, B, and the index of B goes from 2 to 1.
void Runtime::compactLive(int list) {
    HookList& l = hookLists_[list];
    if (l.dead == 0) return;
    size_t w = 0;
    for (size_t i = 0; i < l.items.size(); ++i) {
        if (Component* c = l.items[i]) {
            c->state().liveIndex[list] = static_cast<int>(w);
            l.items[w++] = c;
        }
    }
    l.items.resize(w);
    l.dead = 0;
}

namespace {
// Indexed by list number. The order must match hookLists_ and the numbers passed to runUpdates: 0
// fixed, 1 update, 2 late.
constexpr uint8_t kListHooks[3] = {kFixedUpdateHook, kUpdateHook, kLateUpdateHook};
}

// Must be called once per change to live; a second call without componentWentDead between them
// would add a second slot and run the hooks twice a frame.
void Runtime::componentWentLive(Component* c) {
    ++liveCount_;
    for (int list = 0; list < 3; ++list) {
        if (!(c->hookMask() & kListHooks[list])) continue;
        c->state().liveIndex[list] = static_cast<int>(hookLists_[list].items.size());
        hookLists_[list].items.push_back(c);
    }
    if (!c->state().started) pendingStart_.push_back(Handle<Component>(c));
}

// The lists hold plain pointers, so this must run before the component is freed. The slot is
// nulled, not erased, because a pass may be walking the list and its indices must hold.
void Runtime::componentWentDead(Component* c) {
    --liveCount_;
    for (int list = 0; list < 3; ++list) {
        int& i = c->state().liveIndex[list];
        std::vector<Component*>& items = hookLists_[list].items;
        if (i >= 0 && static_cast<size_t>(i) < items.size() && items[static_cast<size_t>(i)] == c) {
            items[static_cast<size_t>(i)] = nullptr;
            ++hookLists_[list].dead;
        }
        i = -1;
    }
}

void Runtime::requestDestroy(Object* target, float delay) {
    if (!target) return;
    if (delay > 0.0f) {
        // Due in game time, so a time scale of 0 or a lost focus holds the destruction back too.
        delayedDestroys_.push_back({Handle<Object>(target), time_.time + delay});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        // Only game objects are marked. Another target may be queued twice, and runDestroys skips
        // a handle whose object is already gone.
        if (go->destroyRequested()) return;
        go->markDestroyRequested();
    }
    destroyQueue_.push_back(Handle<Object>(target));
}

void Runtime::runDestroys() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].due <= time_.time + kTimeTolerance) {
            if (Object* o = delayedDestroys_[i].target.get()) requestDestroy(o, 0.0f);
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // onDestroy hooks may destroy more; keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        // Taken out first, so that requests made by onDestroy go to a fresh queue and not into the
        // vector being walked; they are handled by the next turn of the outer loop.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& h : queue) {
            Object* o = h.get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                go->destroyNow();
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                if (c->gameObject()) c->gameObject()->removeComponentNow(c);
            }
        }
    }
}

RoutineId Runtime::startRoutine(Component* owner, Routine routine) {
    // 0 is never given to a routine, since the ids start at 1.
    if (!routine.valid()) return 0;
    Routine::Handle h = routine.release();
    RoutineId id = nextRoutineId_++;
    h.resume();  // runs up to its first wait
    // A routine that ended without waiting is never listed; its id matches nothing, so stopping it
    // later does nothing.
    if (h.done()) {
        h.destroy();
        return id;
    }
    routines_.push_back({id, Handle<Component>(owner), h, false});
    if (owner) ++owner->state().routines;
    return id;
}

void Runtime::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id && !r.dead) {
            // Only marked here, since a routine may stop itself and a running coroutine must not
            // be destroyed. runRoutines destroys it after its pass.
            r.dead = true;
            if (Component* c = r.owner.get()) --c->state().routines;
        }
}

void Runtime::stopRoutinesOf(Component* owner) {
    if (owner->state().routines <= 0) return;
    for (auto& r : routines_)
        if (!r.dead && r.owner == owner) r.dead = true;
    // Cleared in one go; the dead marks keep stopRoutine and runRoutines from counting these
    // routines down again.
    owner->state().routines = 0;
}

bool Runtime::routineReady(const RoutineWait& w) const {
    if (time_.frameCount <= w.frame) return false;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::Frame:
            return true;
        case RoutineWait::Kind::Seconds:
            // A wait of 1.5 begun at 10.0 ends on the first later frame whose time is at least
            // 11.5, less the tolerance. A negative length ends on the next frame.
            return time_.time - w.since + kTimeTolerance >= w.seconds;
        case RoutineWait::Kind::Realtime:
            return time_.unscaledTime - w.since + kTimeTolerance >= w.seconds;
        case RoutineWait::Kind::Until:
            // An empty condition counts as met, because calling an empty std::function throws.
            return !w.until || w.until();
    }
    return true;
}

void Runtime::runRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (routines_[i].dead) continue;
        Component* owner = routines_[i].owner.get();
        // wasSet tells a routine started without an owner, which goes on, from one whose owner was
        // destroyed, which ends. Of a live owner only the game object's activity is checked here,
        // not whether the component is enabled.
        if (routines_[i].owner.wasSet() && (!owner || !owner->gameObject()->activeInHierarchy())) {
            routines_[i].dead = true;
            if (owner) --owner->state().routines;
            continue;
        }
        if (!hasFocus() && (!owner || !runsNow(owner))) continue;
        // The entry holds the outermost routine, but the innermost child is the one suspended on a
        // wait. When it ends, its final awaiter passes control to the parent within the same
        // resume.
        Routine::Handle inner = routines_[i].handle;
        while (inner.promise().child) inner = inner.promise().child;
        if (!routineReady(inner.promise().wait)) continue;
        // Cleared before resuming, since the routine writes its next wait into the same field.
        // Afterwards inner may already be destroyed, so it is not touched again.
        inner.promise().wait = {};
        inner.resume();  // may start routines: routines_ may grow, so index again below
        // The routine may have been stopped (and uncounted) while it ran: count its end only once.
        if (routines_[i].handle.done() && !routines_[i].dead) {
            routines_[i].dead = true;
            if (Component* c = routines_[i].owner.get()) --c->state().routines;
        }
    }
    // An entry does not own its coroutine frame, so erasing it without this destroy would leak the
    // frame.
    for (auto& r : routines_)
        if (r.dead && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    std::erase_if(routines_, [](const RoutineEntry& r) { return r.dead; });
}

void Runtime::addInvoke(Component* owner, std::string name, std::function<void()> fn, float delay,
                        float rate) {
    // A negative or NaN delay counts as 0: std::max returns its first argument when the comparison
    // fails, so the order of the arguments matters.
    invokes_.push_back({Handle<Component>(owner), std::move(name), std::move(fn),
                        time_.time + std::max(0.0f, delay), rate, false});
}

void Runtime::cancelInvokes(const Component* owner, const std::string* name) {
    for (auto& e : invokes_)
        if (e.owner.get() == owner && (!name || e.name == *name)) e.dead = true;
}

// A single invoke is marked dead before its function is called, so from inside that call it no
// longer counts as pending; a repeating one does.
bool Runtime::isInvoking(const Component* owner, const std::string* name) const {
    for (auto& e : invokes_)
        if (!e.dead && e.owner.get() == owner && (!name || e.name == *name)) return true;
    return false;
}

void Runtime::runInvokes() {
    // Invokes added by a call wait for the next frame, even with no delay.
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].dead) continue;
        if (!invokes_[i].owner.get()) {
            invokes_[i].dead = true;
            continue;
        }
        if (invokes_[i].due > time_.time + kTimeTolerance) continue;
        auto fn = invokes_[i].fn;  // the call may add invokes and move the vector
        // The rate is added to the due time, not to the current time, so repeats do not drift. Due
        // at 1.0 with a rate of 0.1, at time 1.35 it is called once and becomes due at 1.1; the
        // missed calls follow one per frame.
        if (invokes_[i].rate > 0.0f)
            invokes_[i].due += invokes_[i].rate;
        else
            invokes_[i].dead = true;
        fn();
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.dead; });
}

void Runtime::loseFocus(FocusReason reason) {
    // focusLost_ is the sum of the counts per reason, so the two must change together.
    ++focusLosses_[static_cast<int>(reason)];
    ++focusLost_;
}

void Runtime::regainFocus(FocusReason reason) {
    int& n = focusLosses_[static_cast<int>(reason)];
    if (n == 0) {
        Log::warning("focus: regained for a reason it was not lost for; ignored");
        return;
    }
    --n;
    // The holders go with the last loss, so holdFocus must be called anew the next time the focus
    // is lost.
    if (--focusLost_ == 0) focusHolders_.clear();
}

void Runtime::holdFocus(GameObject* root) {
    if (!root) return;
    std::erase_if(focusHolders_, [](const Handle<GameObject>& h) { return !h; });
    focusHolders_.emplace_back(root);
}

bool Runtime::runsNow(const GameObject* g) const {
    if (hasFocus()) return true;
    // Walks from the object up through its parents; a null object holds nothing and waits for the
    // focus.
    for (; g; g = g->parent())
        for (const auto& h : focusHolders_)
            if (h.get() == g) return true;
    return false;
}

bool Runtime::runsNow(const Component* c) const { return hasFocus() || runsNow(c->gameObject()); }

int Runtime::addHook(Phase phase, std::function<void()> fn) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(fn)});
    return id;
}

void Runtime::removeHook(int id) {
    std::erase_if(hooks_, [id](const HookEntry& h) { return h.id == id; });
}

void Runtime::runHooks(Phase phase) {
    // Hooks may add or remove hooks (themselves included): walk the ids of this phase as they were, and
    // skip those removed meanwhile.
    std::vector<int> ids;
    for (auto& h : hooks_)
        if (h.phase == phase) ids.push_back(h.id);
    for (int id : ids) {
        // Looked up by id each time, as an earlier hook may have moved or erased entries. Ids
        // count up, so a removed hook's id does not find a newer one.
        auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const HookEntry& h) { return h.id == id; });
        if (it == hooks_.end()) continue;
        auto fn = it->fn;  // the call may remove this entry
        fn();
    }
}

// Time facade.
TimeState& Time::state() { return Runtime::current().time(); }
float Time::deltaTime() {
    auto& t = state();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
double Time::time() {
    auto& t = state();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() { return state().unscaledTime; }
float Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(float scale) {
    // A negative scale becomes 0, and NaN or infinity becomes 1, so that bad data does not reach
    // the clocks.
    state().timeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
}
uint64_t Time::frameCount() { return state().frameCount; }

}  // namespace br
