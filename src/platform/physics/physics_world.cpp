#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cassert>

#include "platform/core/block_pool.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/physics/batch_broadphase.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace br {
namespace {

// Objects a walk over a level's worth looks at ahead of the one it is at.
constexpr size_t kAhead = 8;

// Leaves out pairs whose categories do not meet, and the parts of one body among themselves.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        int owner0 = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
        int owner1 = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
        return owner0 == 0 || owner0 != owner1;
    }
};

// A pose for Bullet; a non-finite one (bad game data) is replaced by the origin, with an error line.
btTransform checkedPose(const glm::vec3& p, const glm::quat& q, const GameObject* g) {
    if (finite(p) && finite(q)) return toBt(p, q);
    Log::error("physics: " + g->name() + " has a non-finite pose; its body is placed at the origin");
    return btTransform::getIdentity();
}

btTransform bodyPose(const Rigidbody* b) {
    const Transform& t = b->transform();
    glm::quat q = t.rotation();
    return checkedPose(t.position() + q * b->centerOfMass(), q, b->gameObject());
}

btTransform colliderPose(const Collider* c) {
    const Transform& t = c->transform();
    return checkedPose(t.transformPoint(c->center()), t.rotation(), c->gameObject());
}

glm::vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }

// A collider's pose relative to its body's transform (the centre of mass left out).
void poseInBody(const Collider* c, const Rigidbody* b, glm::vec3& p, glm::quat& q) {
    const Transform& bt = b->transform();
    glm::quat inv = glm::inverse(bt.rotation());
    p = inv * (c->transform().position() - bt.position());
    q = inv * c->transform().rotation();
}

// The Bullet object of a collider gone during a teardown, waiting to leave Bullet's world with the others.
// Only a step finds pairs, and a step lets them go first; marked as retired, it stands for no collider,
// and queries pass through it. Its proxy and place in the world's list are noted as it retires, when the
// object is at hand.
struct RetiredObject {
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    uint64_t insertedAt = 0;
    btBroadphaseProxy* proxy = nullptr;
    int index = -1;
};

// Bullet's world, less one cost: before each step it damps and predicts the next pose of every body,
// sleeping ones too, which is most of a step once a level's crates have come to rest. A sleeping body
// whose velocities are zero is left as it is: damping zero leaves it zero, and its predicted pose is
// read only by a body that is awake (Bullet predicts it again first) or by an explicit bounds update,
// before which the pose is set anew.
struct SteppedWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void predictUnconstraintMotion(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* b = m_nonStaticRigidBodies[i];
            if (b->isStaticOrKinematicObject()) continue;
            if (!b->isActive() && b->getLinearVelocity().isZero() && b->getAngularVelocity().isZero())
                continue;
            b->applyDamping(dt);
            b->predictIntegratedTransform(dt, b->getInterpolationWorldTransform());
        }
    }
    // A level's static objects in at once: into Bullet's list of objects and into the broadphase's tree
    // of what stays put, built around them, in one visit to each object.
    void addStatic(const std::vector<BatchBroadphase::StaticEntry>& batch) {
        const int need = m_collisionObjects.size() + static_cast<int>(batch.size());
        if (need > m_collisionObjects.capacity())
            m_collisionObjects.reserve(std::max(need, 2 * m_collisionObjects.capacity()));
        auto* broadphase = static_cast<BatchBroadphase*>(getBroadphase());
        broadphase->beginStatic(batch.size());
        for (const BatchBroadphase::StaticEntry& e : batch) {
            e.object->setWorldArrayIndex(m_collisionObjects.size());
            m_collisionObjects.push_back(e.object);
            broadphase->addStatic(e);
        }
        broadphase->endStatic();
    }
    // Objects that are not bodies out together, with their pairs; the others keep their order. The
    // objects are not looked at (at a level's size each would be a miss of the caches): what this needs
    // of them was noted when they retired, and they are freed next.
    void removeObjects(const std::vector<RetiredObject>& objects) {
        proxies.clear();
        for (const RetiredObject& r : objects)
            if (r.proxy) proxies.push_back(r.proxy);
        static_cast<BatchBroadphase*>(getBroadphase())->removeMany(proxies, getDispatcher());
        int first = m_collisionObjects.size();
        for (const RetiredObject& r : objects) {
            btCollisionObject* o = r.object.get();
            int i = r.index;
            // Another object that left on its own since moved this one in the list.
            if (i < 0 || i >= m_collisionObjects.size() || m_collisionObjects[i] != o)
                i = o->getWorldArrayIndex();
            if (i >= 0 && i < m_collisionObjects.size() && m_collisionObjects[i] == o) {
                m_collisionObjects[i] = nullptr;
                first = std::min(first, i);
            }
        }
        int w = first;
        for (int i = first; i < m_collisionObjects.size(); ++i)
            if (btCollisionObject* o = m_collisionObjects[i]) {
                o->setWorldArrayIndex(w);
                m_collisionObjects[w++] = o;
            }
        m_collisionObjects.resize(w);
        proxies.clear();
    }
    std::vector<btBroadphaseProxy*> proxies;  // scratch of removeObjects
    // Whether a body Bullet moves (dynamic or kinematic) is awake, from its own short list.
    bool anyBodyAwake() const {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->isActive()) return true;
        return false;
    }
};

// Bullet's pools of contact manifolds and pair algorithms, written through when made: its default of
// 4096 each is 4.4 MB, for the few hundred pairs a level touches at once. Past a pool it allocates.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    BatchBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    using Retired = RetiredObject;
    std::vector<Retired> retired;
    std::vector<Retired*> order;  // scratch of releaseRetired
    // Scratch of flush: new Bullet objects of colliders waiting to go in, with what going in needs of
    // them (noted while the collider is at hand), and the static ones among them when they go in as a
    // batch.
    struct Inserting {
        btCollisionObject* object;
        int group;
        bool fixed;  // static: the collider moves with no body
        btVector3 lo, hi;
    };
    std::vector<Inserting> inserting;
    std::vector<BatchBroadphase::StaticEntry> statics;

    // A body asleep on something that leaves would hang where it was held: wake what touches the
    // bounds of a solid object as it goes. Triggers hold nothing up.
    void wakeAround(btCollisionObject* o) {
        if (!o || !o->getBroadphaseHandle() ||
            (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return;
        struct Waker final : btBroadphaseAabbCallback {
            const btCollisionObject* self = nullptr;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (other != self && other->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
                    !other->isStaticOrKinematicObject() && !other->isActive())
                    other->activate(true);
                return true;
            }
        } waker;
        waker.self = o;
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        const btVector3 reach(0.1f, 0.1f, 0.1f);
        broadphase.aabbTest(lo - reach, hi + reach, waker);
    }

    bool bulletStepping = false;
    bool warnedPose = false;

    // Static objects are kept asleep and kinematic ones never sleep, so this is whether any body or
    // joint could change in a step. Most steps have a body awake, found among the bodies; only when all
    // sleep are the other objects (a level's thousands of static ones among them) looked at.
    bool allAsleep() const {
        if (world.anyBodyAwake()) return false;
        const btCollisionObjectArray& objects = world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i]->isActive()) return false;
        return true;
    }

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Static objects sleep; only moved ones need their bounds refreshed.
        world.setForceUpdateAllAabbs(false);
        // New and moved objects find their pairs in the step's broadphase pass, not one at a time as they
        // come: a level's thousands of colliders go in without a tree search each.
        broadphase.m_deferedcollide = true;
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    }
};

// The colliders of one object in the world, in the order they came: nearly always one or two, kept in the
// record itself, so that a level's colliders come and go without a list of their own to visit each.
class ColliderList {
  public:
    Collider* const* begin() const { return spilled() ? more_.data() : few_; }
    Collider* const* end() const { return begin() + size_; }
    bool empty() const { return size_ == 0; }
    void push_back(Collider* c) {
        if (!spilled() && size_ == kFew) more_.assign(few_, few_ + kFew);
        if (spilled() || size_ == kFew)
            more_.push_back(c);
        else
            few_[size_] = c;
        ++size_;
    }
    void erase(Collider* c) {
        Collider** first = spilled() ? more_.data() : few_;
        Collider** last = first + size_;
        Collider** at = std::find(first, last, c);
        if (at == last) return;
        std::copy(at + 1, last, at);
        --size_;
        if (spilled()) more_.pop_back();
    }

  private:
    static constexpr size_t kFew = 2;
    bool spilled() const { return !more_.empty(); }
    Collider* few_[kFew] = {};
    size_t size_ = 0;
    PooledVector<Collider*> more_;  // all of them, once there were more than kFew
};

// The world's record of one object with a body or colliders in it. It watches the object's transform
// (PhysicsWorld queues it when the transform moves) and knows what of the object is in the world, so
// that finding a collider's body is a walk up the parents without looking at their components.
struct PhysicsNode final : TransformWatch {
    PhysicsNode(PhysicsWorld* w, GameObject* g) : world(w), object(g) {}
    // Beside the objects and colliders they stand for, in the block pools.
    static void* operator new(std::size_t size) { return pool::acquire(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }
    void transformMoved() override { world->noteMoved(this); }
    void hierarchyChanged() override { hierarchy = true; }

    PhysicsWorld* world;
    GameObject* object;         // outlives the record: its components leave the world first
    Rigidbody* body = nullptr;  // the object's body, while in the world
    ColliderList colliders;     // the object's colliders in the world
    bool queued = false;        // in the world's list of moved records
    bool hierarchy = false;     // the object (or an ancestor) changed parent since the last look
    bool dead = false;          // empty, and freed once out of the moved list
};

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// Bullet's objects come from the pools from the first world on (the ones made before still free right).
PhysicsWorld::PhysicsWorld() : impl_((serveBulletFromPools(), std::make_unique<Impl>())) {
    hook_ = Runtime::current().addHook(Phase::FixedStep, [this] { step(Time::fixedDeltaTime()); });
    teardownHooks_[0] = Runtime::current().addHook(Phase::SceneTeardownBegins, [this] { beginTeardown(); });
    teardownHooks_[1] = Runtime::current().addHook(Phase::SceneTeardownEnds, [this] { endTeardown(); });
    showHook_ = Runtime::current().addHook(Phase::AfterFixedSteps, [this] {
        const TimeState& t = Time::state();
        showBetweenSteps(static_cast<float>(t.accumulator / t.fixedDeltaTime));
    });
}

PhysicsWorld::~PhysicsWorld() {
    if (Runtime* rt = Runtime::currentOrNull()) {
        rt->removeHook(hook_);
        rt->removeHook(showHook_);
        for (int h : teardownHooks_) rt->removeHook(h);
    }
    teardowns_ = 0;
    releaseRetired();
    // Scene objects are gone before the runtime's locals; this only guards against a component that
    // outlived its scene.
    assert(bodies_.size() == deadBodies_ && !firstCollider_ && "physics components outlived their world");
    while (firstCollider_) removeCollider(firstCollider_);
    for (size_t i = bodies_.size(); i-- > 0;)
        if (i < bodies_.size() && bodies_[i]) removeBody(bodies_[i]);
    for (PhysicsNode* n : moved_)
        if (n->dead) delete n;
}

PhysicsWorld& PhysicsWorld::get() { return Runtime::current().local<PhysicsWorld>(); }

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->world; }

glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const glm::vec3& g) {
    if (!finite(g)) {
        Log::error("physics: gravity must be finite; kept the previous value");
        return;
    }
    impl_->world.setGravity(toBt(g));
    for (Rigidbody* b : bodies_)
        if (b && b->body_ && b->useGravity_ && !b->kinematic_) b->body_->setGravity(toBt(g));
}

PhysicsNode* PhysicsWorld::nodeFor(GameObject* g) {
    // Only the physics world watches transforms, so a watcher is a record; one of another world (another
    // runtime's) cannot be on this runtime's objects.
    if (TransformWatch* w = g->transform().watch()) return static_cast<PhysicsNode*>(w);
    auto* n = new PhysicsNode(this, g);
    g->transform().setWatch(n);
    return n;
}

void PhysicsWorld::releaseIfEmpty(PhysicsNode* n) {
    if (n->body || !n->colliders.empty()) return;
    n->object->transform().setWatch(nullptr);
    if (n->queued)
        n->dead = true;  // freed when the moved list is next walked
    else
        delete n;
}

void PhysicsWorld::noteMoved(PhysicsNode* n) {
    if (n->queued) return;
    n->queued = true;
    moved_.push_back(n);
}

void PhysicsWorld::markColliderDirty(Collider* c) {
    c->dirty_ = true;
    dirty_ = true;
    if (c->queuedForPlacing_ || c->world_ != this) return;
    c->queuedForPlacing_ = true;
    placing_.emplace_back(c);
}

void PhysicsWorld::markShapeDirty(Rigidbody* b) {
    b->shapeDirty_ = true;
    dirty_ = true;
    if (b->queuedForBuild_ || b->world_ != this) return;
    b->queuedForBuild_ = true;
    building_.emplace_back(b);
}

void PhysicsWorld::reattachBelow(GameObject* g) {
    // A body came or went here: the colliders below may move with another body now.
    if (TransformWatch* w = g->transform().watch())
        for (Collider* c : static_cast<PhysicsNode*>(w)->colliders)
            if (c->placed_ && !c->dirty_ && liveBodyFor(c) != c->attached_.get()) markColliderDirty(c);
    for (auto& ch : g->children()) reattachBelow(ch.get());
}

void PhysicsWorld::addBody(Rigidbody* body) {
    if (body->world_ == this) return;
    body->world_ = this;
    body->bodyIndex_ = bodies_.size();
    bodies_.push_back(body);
    PhysicsNode* n = nodeFor(body->gameObject());
    if (!n->body) n->body = body;
    markShapeDirty(body);
    reattachBelow(body->gameObject());
}

void PhysicsWorld::removeBody(Rigidbody* body) {
    if (body->world_ != this) return;
    assert(!impl_->bulletStepping && "a body left the world during a Bullet step");
    auto deps = dependents_;
    for (PhysicsDependent* d : deps) d->bodyLeaving(*body);
    dropCollisionsOf(body->serial(), body->pairedAt_);
    destroyBody(body);
    // Its colliders are placed again: alone, or with another body above them.
    for (Collider* c : body->parts_) {
        c->attached_.reset();
        markColliderDirty(c);
    }
    body->parts_.clear();
    bodies_[body->bodyIndex_] = nullptr;
    ++deadBodies_;
    body->world_ = nullptr;
    if (TransformWatch* w = body->gameObject()->transform().watch())
        if (auto* n = static_cast<PhysicsNode*>(w); n->body == body) {
            n->body = nullptr;
            releaseIfEmpty(n);
        }
    dirty_ = true;
}

std::vector<Rigidbody*> PhysicsWorld::bodies() const {
    std::vector<Rigidbody*> out;
    out.reserve(bodies_.size() - deadBodies_);
    for (Rigidbody* b : bodies_)
        if (b) out.push_back(b);
    return out;
}

void PhysicsWorld::compactBodies() {
    if (deadBodies_ == 0 || deadBodies_ * 2 < bodies_.size()) return;
    size_t w = 0;
    for (Rigidbody* b : bodies_)
        if (b) {
            b->bodyIndex_ = w;
            bodies_[w++] = b;
        }
    bodies_.resize(w);
    deadBodies_ = 0;
}

void PhysicsWorld::addCollider(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    c->order_ = ++colliderOrder_;
    c->prevInWorld_ = nullptr;
    c->nextInWorld_ = firstCollider_;
    if (firstCollider_) firstCollider_->prevInWorld_ = c;
    firstCollider_ = c;
    PhysicsNode* n = nodeFor(c->gameObject());
    n->colliders.push_back(c);
    c->node_ = n;
    markColliderDirty(c);
}

void PhysicsWorld::removeCollider(Collider* c) {
    if (c->world_ != this) return;
    assert(!impl_->bulletStepping && "a collider left the world during a Bullet step");
    // Exits are owed while the receivers can still be told who left.
    dropPairsOf(c, true);
    dropCollisionsOf(c->serial(), c->pairedAt_);
    if (c->world_ != this) return;  // a handler took it out meanwhile
    if (c->object_ && teardowns_ > 0) {
        c->object_->setUserIndex(kUserRetired);
        c->object_->setUserPointer(nullptr);
        btBroadphaseProxy* proxy = c->object_->getBroadphaseHandle();
        const int index = c->object_->getWorldArrayIndex();
        impl_->retired.push_back(
            {std::move(c->object_), std::move(c->shapeObject_), c->insertedAt_, proxy, index});
    } else if (c->object_) {
        impl_->wakeAround(c->object_.get());
        impl_->world.removeCollisionObject(c->object_.get());
        c->object_.reset();
        c->shapeObject_.reset();
    }
    if (c->placed_)
        if (Rigidbody* b = c->attached_.get()) {
            std::erase(b->parts_, c);
            if (!c->standalone_) markShapeDirty(b);
        }
    c->placed_ = false;
    c->standalone_ = false;
    c->attached_.reset();
    c->dirty_ = true;
    if (c->prevInWorld_) c->prevInWorld_->nextInWorld_ = c->nextInWorld_;
    if (c->nextInWorld_) c->nextInWorld_->prevInWorld_ = c->prevInWorld_;
    if (firstCollider_ == c) firstCollider_ = c->nextInWorld_;
    c->prevInWorld_ = c->nextInWorld_ = nullptr;
    if (PhysicsNode* n = c->node_) {
        n->colliders.erase(c);
        c->node_ = nullptr;
        releaseIfEmpty(n);
    }
    c->world_ = nullptr;
    dirty_ = true;
}

void PhysicsWorld::beginTeardown() { ++teardowns_; }

void PhysicsWorld::endTeardown() {
    if (teardowns_ == 0 || --teardowns_ > 0) return;
    releaseRetired();
}

void PhysicsWorld::releaseRetired() {
    auto& retired = impl_->retired;
    if (retired.empty()) return;
    if (retired.size() >= BatchBroadphase::kBatch) {
        // Many leave together: the trees they were in are built again from what stays, or dropped whole.
        impl_->world.removeObjects(retired);
    } else {
        // A few leave last in, first out: each leaves Bullet's tree shaped as it was when it came. The
        // insertion stamps are distinct and, for a scene, close together: a table indexed by them orders
        // them without a sort.
        uint64_t lo = retired.front().insertedAt, hi = lo;
        for (const Impl::Retired& r : retired)
            lo = std::min(lo, r.insertedAt), hi = std::max(hi, r.insertedAt);
        auto& order = impl_->order;
        order.clear();
        if (hi - lo < 4 * retired.size()) {
            order.resize(static_cast<size_t>(hi - lo) + 1, nullptr);
            for (Impl::Retired& r : retired) order[static_cast<size_t>(hi - r.insertedAt)] = &r;
        } else {
            for (Impl::Retired& r : retired) order.push_back(&r);
            std::sort(order.begin(), order.end(), [](const Impl::Retired* x, const Impl::Retired* y) {
                return x->insertedAt > y->insertedAt;
            });
        }
        for (Impl::Retired* r : order)
            if (r) impl_->world.removeCollisionObject(r->object.get());
        order.clear();
    }
    // Our objects are freed in the order they left, the reverse of the order they were made in, which
    // walks the pools in order.
    for (size_t i = 0; i < retired.size(); ++i) {
        if (i + kAhead < retired.size()) {
            prefetch(retired[i + kAhead].object.get(), sizeof(btCollisionObject));
            prefetch(retired[i + kAhead].shape.get(), 64);
        }
        retired[i].object.reset();
        retired[i].shape.reset();
    }
    retired.clear();
}

void PhysicsWorld::addDependent(PhysicsDependent* d) {
    if (std::find(dependents_.begin(), dependents_.end(), d) == dependents_.end()) dependents_.push_back(d);
}

void PhysicsWorld::removeDependent(PhysicsDependent* d) { std::erase(dependents_, d); }

Rigidbody* PhysicsWorld::liveBodyFor(const Collider* c) const {
    for (const GameObject* g = c->gameObject(); g; g = g->parent())
        if (TransformWatch* w = g->transform().watch())
            if (Rigidbody* b = static_cast<PhysicsNode*>(w)->body) return b;
    return nullptr;
}

void PhysicsWorld::flush() {
    if (!dirty_) return;
    if (impl_->bulletStepping) return;  // carried out before the next step
    dirty_ = false;
    compactBodies();
    for (const Handle<Rigidbody>& h : building_)
        if (Rigidbody* b = h.get(); b && b->world_ == this && !b->body_) createBody(b);
    // Our side of each collider is done in the order they were queued, which is the order they lie in
    // memory; only their Bullet objects wait, to go in together below.
    auto& inserting = impl_->inserting;
    inserting.clear();
    size_t staticCount = 0;
    for (size_t i = 0; i < placing_.size(); ++i) {
        // A level's worth: what is placed a few on is asked for now (the collider, then its object and
        // the world's record of it).
        if (i + 2 * kAhead < placing_.size()) prefetch(placing_[i + 2 * kAhead].get(), sizeof(BoxCollider));
        if (i + kAhead < placing_.size())
            if (const Collider* next = placing_[i + kAhead].get()) {
                prefetch(next->gameObject(), sizeof(GameObject));
                prefetch(next->node_, sizeof(PhysicsNode));
            }
        Collider* c = placing_[i].get();
        if (!c) continue;
        c->queuedForPlacing_ = false;
        if (c->world_ != this || !c->dirty_) continue;
        Rigidbody* want = liveBodyFor(c);
        bool standalone = c->trigger_ || !want;
        if (c->placed_)
            if (Rigidbody* old = c->attached_.get()) {
                std::erase(old->parts_, c);
                if (!c->standalone_) markShapeDirty(old);
            }
        if (c->object_) {
            impl_->world.removeCollisionObject(c->object_.get());
            c->object_.reset();
            c->shapeObject_.reset();
        }
        c->attached_ = want;
        c->standalone_ = standalone;
        c->placed_ = true;
        c->dirty_ = false;
        if (want) want->parts_.push_back(c);
        if (standalone) {
            const int group = rebuildStandalone(c);
            btCollisionObject* o = c->object_.get();
            btVector3 lo, hi;
            o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
            inserting.push_back({o, group, !want, lo, hi});
            staticCount += want ? 0 : 1;
            c->insertedAt_ = ++insertions_;  // in the order they go in below
        } else {
            markShapeDirty(want);
        }
    }
    placing_.clear();
    // A level's static colliders go into Bullet's tree as one batch, built in one go; a few at a time,
    // and whatever moves with a body, go in one by one.
    const bool batch = staticCount >= BatchBroadphase::kBatch;
    auto& statics = impl_->statics;
    statics.clear();
    for (const Impl::Inserting& e : inserting) {
        if (batch && e.fixed)
            statics.push_back({e.object, e.group, category::maskOf(e.group), e.lo, e.hi});
        else
            impl_->world.addCollisionObject(e.object, e.group, category::maskOf(e.group));
    }
    if (batch) impl_->world.addStatic(statics);
    statics.clear();
    inserting.clear();
    for (size_t i = 0; i < building_.size(); ++i) {
        Rigidbody* b = building_[i].get();
        if (!b) continue;
        b->queuedForBuild_ = false;
        if (b->world_ == this && b->shapeDirty_) rebuildCompound(b);
    }
    building_.clear();
}

void PhysicsWorld::createBody(Rigidbody* b) {
    b->compound_ = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b->kinematic_ ? 0.0f : b->mass_, nullptr,
                                                  b->compound_.get(), btVector3(1.0f, 1.0f, 1.0f));
    info.m_friction = 0.6f;
    b->body_ = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = b->body_.get();
    rb->setUserIndex(kUserBody);
    rb->setUserPointer(b);
    rb->setUserIndex2(ownerTag(b));
    btTransform pose = bodyPose(b);
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    int group = category::kDynamic;
    if (b->kinematic_) {
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setActivationState(DISABLE_DEACTIVATION);
        group = category::kKinematic;
    }
    if (!b->useGravity_) rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    impl_->world.addRigidBody(rb, group, category::maskOf(group));
    if (!b->useGravity_) rb->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    if (!b->kinematic_) {
        rb->setLinearVelocity(toBt(b->pendingVelocity_));
        rb->setAngularVelocity(toBt(b->pendingAngular_));
    }
    b->syncedPosition_ = b->transform().position();
    b->syncedRotation_ = b->transform().rotation();
    settle(b);
    b->shapeDirty_ = true;
}

void PhysicsWorld::destroyBody(Rigidbody* b) {
    if (!b->body_) return;
    b->pendingVelocity_ = toGlm(b->body_->getLinearVelocity());
    b->pendingAngular_ = toGlm(b->body_->getAngularVelocity());
    if (teardowns_ == 0) impl_->wakeAround(b->body_.get());
    impl_->world.removeRigidBody(b->body_.get());
    b->body_.reset();
    b->compound_.reset();
    b->childShapes_.clear();
    b->children_.clear();
    b->shapeDirty_ = true;
}

void PhysicsWorld::rebuildCompound(Rigidbody* b) {
    b->shapeDirty_ = false;
    if (!b->body_) return;
    btTransform toBody = bodyPose(b).inverse();
    auto compound = std::make_unique<btCompoundShape>();
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<Handle<Collider>> children;
    // Parts in the order they entered the world.
    std::sort(b->parts_.begin(), b->parts_.end(),
              [](const Collider* x, const Collider* y) { return x->order_ < y->order_; });
    for (Collider* c : b->parts_) {
        if (c->standalone_) continue;
        std::unique_ptr<btCollisionShape> shape = c->makeShape(absScale(c->transform()));
        compound->addChildShape(toBody * colliderPose(c), shape.get());
        poseInBody(c, b, c->inBodyPosition_, c->inBodyRotation_);
        shapes.push_back(std::move(shape));
        children.emplace_back(c);
    }
    // A sole convex part on the body's own object, centred where the body is, is the body's shape by
    // itself: a compound around it would hold it at the body's pose anyway, and costs a level in every
    // pair test and bounds update.
    const Collider* sole = children.size() == 1 ? children.front().get() : nullptr;
    const bool bare = sole && sole->gameObject() == b->gameObject() && sole->center() == glm::vec3(0.0f) &&
                      b->centerOfMass_ == glm::vec3(0.0f) && shapes.front()->isConvex();
    btRigidBody* rb = b->body_.get();
    // The body keeps its place at the transform (the centre of mass may have moved) and its velocity.
    btTransform pose = bodyPose(b);
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    // The compound is kept either way: the body's inertia is the compound's, bare or not.
    rb->setCollisionShape(bare ? shapes.front().get() : compound.get());
    b->compound_ = std::move(compound);  // the old compound and shapes go only after Bullet let go
    b->childShapes_ = std::move(shapes);
    b->children_ = std::move(children);
    b->applyMassProps();
    // Contacts cached with the old children would name the wrong colliders.
    if (rb->getBroadphaseHandle()) {
        impl_->world.getPairCache()->cleanProxyFromPairs(rb->getBroadphaseHandle(), &impl_->dispatcher);
        impl_->world.updateSingleAabb(rb);
    }
    b->syncedPosition_ = b->transform().position();
    b->syncedRotation_ = b->transform().rotation();
    settle(b);
}

int PhysicsWorld::rebuildStandalone(Collider* c) {
    Rigidbody* owner = c->attached_.get();
    c->shapeObject_ = c->makeShape(absScale(c->transform()));
    c->object_ = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c->object_.get();
    o->setCollisionShape(c->shapeObject_.get());
    o->setUserIndex(kUserCollider);
    o->setUserPointer(c);
    o->setUserIndex2(ownerTag(owner));
    o->setWorldTransform(colliderPose(c));
    int flags = o->getCollisionFlags();
    int group = category::kStatic;
    if (c->trigger_) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        group = owner ? category::kBodyTrigger : category::kStaticTrigger;
    }
    if (owner) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o->setActivationState(ISLAND_SLEEPING);
    }
    o->setCollisionFlags(flags);
    o->setFriction(0.6f);
    c->syncedPosition_ = c->transform().position();
    c->syncedRotation_ = c->transform().rotation();
    return group;
}

void PhysicsWorld::syncBodyNow(Rigidbody* b) {
    if (!b || !b->body_) return;
    const Transform& t = b->transform();
    b->syncedPosition_ = t.position();
    b->syncedRotation_ = t.rotation();
    settle(b);
    btTransform pose = bodyPose(b);
    b->body_->setWorldTransform(pose);
    if (!b->kinematic_) {
        b->body_->setInterpolationWorldTransform(pose);
        b->body_->activate(true);
    }
}

void PhysicsWorld::followHierarchy() {
    // Game code may re-parent a collider (under a body, or away from one) or move a part on its body;
    // the records of what moved say where to look.
    constexpr float kMoved = 1e-3f;   // metres; well above float noise at a kilometre from the origin
    constexpr float kTurned = 1e-6f;  // 1 - |cos(half angle)|: about 0.16 degrees
    for (PhysicsNode* n : moved_) {
        if (n->dead) continue;
        bool reparented = n->hierarchy;
        n->hierarchy = false;
        for (Collider* c : n->colliders) {
            if (!c->placed_ || c->dirty_) continue;
            Rigidbody* b = c->attached_.get();
            if (reparented && liveBodyFor(c) != b) {
                markColliderDirty(c);
                continue;
            }
            if (c->standalone_ || !b || b->shapeDirty_) continue;
            glm::vec3 p;
            glm::quat q;
            poseInBody(c, b, p, q);
            if (!finite(p) || !finite(q)) continue;
            if (glm::length(p - c->inBodyPosition_) > kMoved ||
                std::abs(glm::dot(q, c->inBodyRotation_)) < 1.0f - kTurned)
                markShapeDirty(b);
        }
    }
}

namespace {
bool movedFrom(const Transform& t, glm::vec3& p0, glm::quat& q0, bool& warned) {
    glm::vec3 p = t.position();
    glm::quat q = t.rotation();
    if (p == p0 && q == q0) return false;
    if (!finite(p) || !finite(q)) {
        if (!warned)
            Log::error("physics: " + t.gameObject()->name() + " has a non-finite pose; its body stays put");
        warned = true;
        return false;
    }
    p0 = p;
    q0 = q;
    return true;
}
}  // namespace

void PhysicsWorld::syncBody(Rigidbody* b) {
    if (!b->body_ || !movedFrom(b->transform(), b->syncedPosition_, b->syncedRotation_, impl_->warnedPose))
        return;
    settle(b);  // a teleport: nothing to interpolate across
    btTransform pose = bodyPose(b);
    b->body_->setWorldTransform(pose);
    if (!b->kinematic_) {
        b->body_->setInterpolationWorldTransform(pose);
        b->body_->activate(true);
    }
}

void PhysicsWorld::syncCollider(Collider* c) {
    if (!c->object_ || !movedFrom(c->transform(), c->syncedPosition_, c->syncedRotation_, impl_->warnedPose))
        return;
    c->object_->setWorldTransform(colliderPose(c));
    impl_->world.updateSingleAabb(c->object_.get());
}

void PhysicsWorld::syncFromTransforms() {
    // Bodies first, then colliders, as a sweep over the whole world would.
    for (PhysicsNode* n : moved_)
        if (!n->dead && n->body) syncBody(n->body);
    for (PhysicsNode* n : moved_) {
        n->queued = false;
        if (n->dead) {
            delete n;
            continue;
        }
        for (Collider* c : n->colliders) syncCollider(c);
        // Read, so that the next write queues the record again.
        (void)n->object->transform().position();
    }
    moved_.clear();
}

void PhysicsWorld::applyDrag(float dt) {
    for (Rigidbody* b : bodies_) {
        btRigidBody* rb = b ? b->body_.get() : nullptr;
        if (!rb) continue;
        b->velocityBeforeStep_ = toGlm(rb->getLinearVelocity());
        if (b->kinematic_ || !rb->isActive()) continue;
        if (b->drag_ > 0.0f) rb->setLinearVelocity(rb->getLinearVelocity() * (1.0f / (1.0f + b->drag_ * dt)));
        if (b->angularDrag_ > 0.0f)
            rb->setAngularVelocity(rb->getAngularVelocity() * (1.0f / (1.0f + b->angularDrag_ * dt)));
    }
}

void PhysicsWorld::settle(Rigidbody* b) {
    b->previousPosition_ = b->currentPosition_ = b->transform().position();
    b->previousRotation_ = b->currentRotation_ = b->transform().rotation();
    b->shownBetweenSteps_ = false;
}

void PhysicsWorld::writeBack() {
    for (Rigidbody* b : bodies_) {
        btRigidBody* rb = b ? b->body_.get() : nullptr;
        if (!rb || b->kinematic_) continue;
        b->previousPosition_ = b->currentPosition_;
        b->previousRotation_ = b->currentRotation_;
        if (!rb->isActive()) continue;
        const btTransform& w = rb->getWorldTransform();
        glm::quat q = toGlm(w.getRotation());
        Transform& t = b->transform();
        t.setPosition(toGlm(w.getOrigin()) - q * b->centerOfMass_);
        t.setRotation(q);
        // Read back what the transform holds, so that only a move by game code counts as a teleport.
        b->syncedPosition_ = b->currentPosition_ = t.position();
        b->syncedRotation_ = b->currentRotation_ = t.rotation();
        b->shownBetweenSteps_ = false;
    }
}

void PhysicsWorld::showBetweenSteps(float alpha) {
    // The pose drawn between steps. Not a game write: the synced pose follows it, so the next step does
    // not take it for a teleport, and the body keeps the physics pose.
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    for (Rigidbody* b : bodies_) {
        if (!b || !b->body_ || b->kinematic_ || !b->interpolate) continue;
        Transform& t = b->transform();
        // Only where the transform still holds what physics put there: a game write this frame wins.
        if (t.position() != b->syncedPosition_ || t.rotation() != b->syncedRotation_) continue;
        const bool still =
            b->previousPosition_ == b->currentPosition_ && b->previousRotation_ == b->currentRotation_;
        if (still && !b->shownBetweenSteps_) continue;
        t.setPosition(glm::mix(b->previousPosition_, b->currentPosition_, alpha));
        t.setRotation(glm::slerp(b->previousRotation_, b->currentRotation_, alpha));
        b->syncedPosition_ = t.position();
        b->syncedRotation_ = t.rotation();
        b->shownBetweenSteps_ = !still;
    }
}

void PhysicsWorld::step(float dt) {
    if (stepping_) {
        Log::error("physics: a step was asked for from inside a step; ignored");
        return;
    }
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    stepping_ = true;
    releaseRetired();  // a step inside a teardown must not meet what left
    followHierarchy();
    flush();
    syncFromTransforms();
    applyDrag(dt);
    for (size_t i = 0; i < dependents_.size(); ++i) dependents_[i]->beforeStep(dt);
    flush();  // a dependent may have asked for changes (a vehicle building its chassis)
    // A world where everything sleeps would step to where it is: no body to move, no pair to test, no
    // island to wake. Whatever wakes one (a force, a teleport, a new body) makes it active first.
    if (!impl_->allAsleep()) {
        impl_->bulletStepping = true;
        // Zero sub-steps: exactly one Bullet step of dt, with no interpolation.
        impl_->world.stepSimulation(dt, 0, dt);
        impl_->bulletStepping = false;
    }
    ++steps_;
    writeBack();
    for (size_t i = 0; i < dependents_.size(); ++i) dependents_[i]->afterStep(dt);
    collectContacts();
    deliver();
    stepping_ = false;
}

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, TriggerQuery triggers, const Rigidbody* ignore) {
    hit = {};
    float len = glm::length(direction);
    if (!finite(origin) || !std::isfinite(len) || len <= 1e-9f || !std::isfinite(maxDistance) ||
        maxDistance <= 0.0f)
        return false;
    if (impl_->bulletStepping) return false;
    // A query sees what game code changed since the last step.
    followHierarchy();
    flush();
    syncFromTransforms();
    btVector3 from = toBt(origin);
    btVector3 to = toBt(origin + direction / len * maxDistance);
    FilteredRayCallback cb(from, to, triggers == TriggerQuery::Ignore, ownerTag(ignore));
    impl_->world.rayTest(from, to, cb);
    return rayResult(cb, maxDistance, hit);
}

bool PhysicsWorld::castRayNow(const glm::vec3& from, const glm::vec3& to, int ignoreOwner, RaycastHit& hit) {
    hit = {};
    FilteredRayCallback cb(toBt(from), toBt(to), true, ignoreOwner);
    impl_->world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    return rayResult(cb, glm::distance(from, to), hit);
}

bool PhysicsWorld::rayResult(const FilteredRayCallback& cb, float length, RaycastHit& hit) const {
    if (!cb.hasHit()) return false;
    Collider* c = colliderOf(cb.m_collisionObject);
    if (Rigidbody* b = bodyOf(cb.m_collisionObject)) {
        size_t i = cb.childIndex >= 0 ? static_cast<size_t>(cb.childIndex) : 0;
        c = i < b->children_.size() ? b->children_[i].get() : nullptr;
    }
    if (!c || c->world_ != this) return false;
    hit.collider = c;
    hit.point = toGlm(cb.m_hitPointWorld);
    glm::vec3 n = toGlm(cb.m_hitNormalWorld);
    hit.normal = glm::length(n) > 0.0f ? glm::normalize(n) : n;
    hit.distance = cb.m_closestHitFraction * length;
    return true;
}

bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
             TriggerQuery triggers) {
    return PhysicsWorld::get().raycast(origin, direction, maxDistance, hit, triggers);
}

}  // namespace br
