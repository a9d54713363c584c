#pragma once
// The physics world of a runtime: Bullet behind Rigidbody, Collider and HingeJoint. It steps once per
// fixed step (0.02 s), after every component's fixedUpdate:
//   1. structural changes (bodies and colliders that came, went or changed) are carried out
//   2. transforms that game code moved are copied to their bodies (a teleport)
//   3. linear and angular drag, then the dependents (vehicles, joints) apply their forces
//   4. one Bullet step
//   5. dynamic bodies write their pose back to their transforms; dependents read the result
//   6. contacts are collected and trigger enter / exit and collision enter are delivered
// After the frame's last step, interpolated bodies show the pose between their last two steps (see
// Rigidbody); the next step puts the physics pose back first, so steps and events see physics poses.
// Nothing is added to or removed from the Bullet world while it is stepping: components only mark what
// changed, and every change is carried out between steps.
//
// Work follows change, not size: every object with a body or collider in the world has a record that
// watches its transform; a write to it (or to an ancestor) or a change of parent queues the record, and
// only queued records are looked at before the next step or query. Colliders to place and bodies to
// build wait in queues of their own. Adding and removing a collider or body costs the same at any size.

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/object.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace br {

class Collider;
class GameObject;
class Rigidbody;
struct FilteredRayCallback;
struct PhysicsNode;

/// Something that lives beside the bodies and takes part in each step (raycast vehicles, joints).
class PhysicsDependent {
  public:
    virtual ~PhysicsDependent() = default;
    /// Before the Bullet step; bodies are in the world and at their transforms. `dt` in seconds.
    virtual void beforeStep(float /*dt*/) {}
    /// After the Bullet step and the pose write-back, before events are delivered.
    virtual void afterStep(float /*dt*/) {}
    /// `body` is about to leave the world: drop every Bullet object that refers to it, now.
    virtual void bodyLeaving(Rigidbody& body) = 0;
};

struct RaycastHit {
    /// The collider hit; valid for the length of the caller's frame (objects are destroyed at its end).
    Collider* collider = nullptr;
    /// World-space point and surface normal of the hit.
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    /// Metres from the ray's origin.
    float distance = 0.0f;
    /// The body the collider moves with, or null for a static collider.
    Rigidbody* rigidbody() const;
};

enum class TriggerQuery { Collide, Ignore };

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current runtime's world (created on first use, destroyed with the runtime).
    static PhysicsWorld& get();

    /// Every body in the world (those enabled on active objects), in the order they came in: what a
    /// system that acts on all bodies walks instead of the scene.
    std::vector<Rigidbody*> bodies() const;

    /// Gravity in m/s^2; (0, -9.81, 0) by default.
    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& g);

    /// Runs one step of `dt` seconds (the runtime's fixed-step hook calls this with the fixed step).
    void step(float dt);

    /// Casts a ray from `origin` along `direction` (any length but zero) up to `maxDistance` metres and
    /// reports the nearest collider hit, skipping triggers when asked and the colliders of `ignore`.
    /// Returns false (and leaves `hit` empty) when nothing lies within the distance or the ray is invalid.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 TriggerQuery triggers = TriggerQuery::Collide, const Rigidbody* ignore = nullptr);

    /// Writes the pose between the last two steps (`alpha` 0: the one before last, 1: the last) into the
    /// transform of every interpolated dynamic body; the frame loop calls it after the frame's steps with
    /// the share of a step left in its accumulator. Bodies keep their physics pose.
    void showBetweenSteps(float alpha);

    /// Number of steps run so far.
    uint64_t stepCount() const { return steps_; }
    /// True while a step (Bullet or event delivery) is in progress.
    bool stepping() const { return stepping_; }

    // Internal: for Rigidbody, Collider, HingeJoint and the vehicle package.
    btDiscreteDynamicsWorld& bullet();
    void addBody(Rigidbody* body);
    void removeBody(Rigidbody* body);
    void addCollider(Collider* collider);
    void removeCollider(Collider* collider);
    void addDependent(PhysicsDependent* d);
    void removeDependent(PhysicsDependent* d);
    /// Something structural changed; carried out by flush() before the next step or query.
    void markDirty() { dirty_ = true; }
    /// `collider` is to be placed again (its size, kind or body changed) by the next flush().
    void markColliderDirty(Collider* collider);
    /// `body`'s compound is to be rebuilt (or the body created) by the next flush().
    void markShapeDirty(Rigidbody* body);
    /// Carries out pending structural changes now (never during a Bullet step).
    void flush();
    /// A whole scene is being destroyed (the scene manager's teardown phases call these): the Bullet
    /// objects of colliders that leave from now on stay in Bullet's world, passed through by queries,
    /// until endTeardown() (or a step) takes them all out at once: many together, with the broadphase's
    /// trees built again from what stays (or dropped whole); a few in the reverse of the order they went
    /// in. Nested calls count; the outermost end does the work.
    void beginTeardown();
    void endTeardown();
    /// Copies a body's transform to Bullet now (teleport), so that a joint built this step sees it.
    void syncBodyNow(Rigidbody* body);
    /// A ray from `from` to `to` against the world as Bullet holds it now (no sync of moved transforms
    /// first: for dependents inside a step), past triggers and the parts of the body tagged
    /// `ignoreOwner` (0: none). `hit.distance` is in metres from `from`.
    bool castRayNow(const glm::vec3& from, const glm::vec3& to, int ignoreOwner, RaycastHit& hit);

  private:
    struct Impl;
    struct PairKey {
        uint64_t a = 0, b = 0;
        auto operator<=>(const PairKey&) const = default;
    };
    struct TriggerPair {
        Handle<Collider> a, b;
        uint64_t born = 0, seen = 0;  // the steps that found it first and last
    };
    struct ContactRecord {
        Handle<Collider> a, b;  // a on the first actor, b on the second
        glm::vec3 point{0.0f};
        glm::vec3 normalOnA{0.0f};  // points from the second actor towards the first
        float separation = 0.0f;
    };
    struct CollisionPair {
        Handle<Object> actorA, actorB;        // a Rigidbody, or a static Collider
        Handle<Rigidbody> bodyA, bodyB;       // the actors when they are bodies
        std::vector<ContactRecord> contacts;  // of the step it began in
        uint64_t born = 0, seen = 0;
    };
    struct PendingEvent {
        enum class Kind { TriggerEnter, TriggerExit } kind = Kind::TriggerEnter;
        Handle<Collider> a, b;
        // Fixed when an exit is owed by a collider that is leaving; otherwise found at delivery.
        std::vector<Handle<GameObject>> receiversA, receiversB;
        bool cancelled = false;
    };
    static PendingEvent makeEvent(PendingEvent::Kind kind, const TriggerPair& p) {
        PendingEvent e;
        e.kind = kind;
        e.a = p.a;
        e.b = p.b;
        return e;
    }

    bool rayResult(const FilteredRayCallback& cb, float length, RaycastHit& hit) const;
    void followHierarchy();
    void syncFromTransforms();
    void syncBody(Rigidbody* b);
    void syncCollider(Collider* c);
    void compactBodies();
    void releaseRetired();
    PhysicsNode* nodeFor(GameObject* g);
    void releaseIfEmpty(PhysicsNode* n);
    void reattachBelow(GameObject* g);
    void noteMoved(PhysicsNode* n);
    void applyDrag(float dt);
    void writeBack();
    void settle(Rigidbody* b);
    void collectContacts();
    void deliver();
    bool keptAsleep(const TriggerPair& p);
    bool keptAsleep(const CollisionPair& p);
    void deliverPending();
    void deliverCollision(const CollisionPair& pair);
    void dropPairsOf(const Collider* c, bool reportExits);
    void dropCollisionsOf(uint64_t actorSerial, uint64_t pairedAt);
    /// Builds `c`'s own Bullet object, not yet in Bullet's world; returns its collision group.
    int rebuildStandalone(Collider* c);
    void rebuildCompound(Rigidbody* b);
    void createBody(Rigidbody* b);
    void destroyBody(Rigidbody* b);
    Rigidbody* liveBodyFor(const Collider* c) const;

    std::unique_ptr<Impl> impl_;
    // In order of entry; null where a body left (squeezed out by flush once they are many).
    std::vector<Rigidbody*> bodies_;
    size_t deadBodies_ = 0;
    // Every collider in the world, linked through the colliders (for the world's own teardown).
    Collider* firstCollider_ = nullptr;
    uint64_t colliderOrder_ = 0;
    uint64_t insertions_ = 0;                  // Bullet objects of colliders put into Bullet's world so far
    int teardowns_ = 0;                        // beginTeardown() calls not yet ended
    std::vector<Handle<Collider>> placing_;    // colliders to place again
    std::vector<Handle<Rigidbody>> building_;  // bodies to create, or whose compound to rebuild
    std::vector<PhysicsNode*> moved_;          // records whose transform changed since the last look
    uint64_t lastCollect_ = 0;                 // the step whose contacts the pair maps hold
    std::vector<PhysicsDependent*> dependents_;
    // Pairs in touch where a component hears about it, kept from step to step; a pair whose sides all
    // sleep is not looked at until one wakes.
    std::map<PairKey, TriggerPair> triggerPairs_;
    std::map<PairKey, CollisionPair> collisionPairs_;
    std::vector<CollisionPair> began_;
    std::vector<PendingEvent> pending_;
    size_t pendingIndex_ = 0;
    bool dirty_ = false;
    bool stepping_ = false;
    bool delivering_ = false;
    uint64_t steps_ = 0;
    int hook_ = 0;
    int showHook_ = 0;
    int teardownHooks_[2] = {0, 0};

    friend class Collider;
    friend struct PhysicsNode;
};

/// Casts a ray in the current runtime's world; see PhysicsWorld::raycast.
bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
             TriggerQuery triggers = TriggerQuery::Collide);

}  // namespace br
