// Trigger and collision events: contacts are collected from Bullet's manifolds after the step, compared
// with the pairs of the step before, and delivered once Bullet is done. Handlers may deactivate or move
// anything; what they change is carried out between steps.
#include <algorithm>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace br {
namespace {

/// The objects told about an event on one side: the collider's object and that of its body.
std::vector<Handle<GameObject>> receiversOf(Collider* c) {
    std::vector<Handle<GameObject>> out;
    out.emplace_back(c->gameObject());
    if (Rigidbody* b = c->attachedRigidbody())
        if (b->gameObject() != c->gameObject()) out.emplace_back(b->gameObject());
    return out;
}

template <class F>
void forLiveComponents(const std::vector<Handle<GameObject>>& objects, F&& f) {
    std::vector<Handle<Component>> list;
    for (const Handle<GameObject>& h : objects) {
        GameObject* g = h.get();
        if (!g) continue;
        // Handlers may add components: walk a copy.
        list.clear();
        for (auto& c : g->components()) list.emplace_back(c.get());
        for (auto& hc : list)
            if (Component* c = hc.get(); c && c->isActiveAndEnabled()) f(*c);
    }
}

}  // namespace

namespace {

/// Whether a component on the collider's object, or on that of its body, hears physics events.
bool heard(Collider* c) {
    if (c->gameObject()->hearsPhysicsEvents()) return true;
    Rigidbody* b = c->attachedRigidbody();
    return b && b->gameObject()->hearsPhysicsEvents();
}

}  // namespace

bool PhysicsWorld::keptAsleep(const TriggerPair& p) {
    // Unseen because both sides sleep: still in touch, as when they fell asleep.
    for (const Handle<Collider>& h : {p.a, p.b}) {
        Collider* c = h.get();
        if (!c) return false;
        if (c->object_) {
            if (c->object_->isActive()) return false;
        } else if (Rigidbody* b = c->attached_.get(); !b || !b->body_ || b->body_->isActive()) {
            return false;
        }
    }
    p.a.get()->pairedAt_ = p.b.get()->pairedAt_ = steps_;
    return true;
}

bool PhysicsWorld::keptAsleep(const CollisionPair& p) {
    auto asleep = [](const Handle<Object>& actor, const Handle<Rigidbody>& body) {
        if (!actor.get()) return false;
        if (!body.wasSet()) return true;  // a static collider
        Rigidbody* b = body.get();
        return b && b->body_ && !b->body_->isActive();
    };
    if (!asleep(p.actorA, p.bodyA) || !asleep(p.actorB, p.bodyB)) return false;
    for (const auto& [actor, body] : {std::pair{p.actorA, p.bodyA}, std::pair{p.actorB, p.bodyB}}) {
        if (Rigidbody* b = body.get())
            b->pairedAt_ = steps_;
        else if (auto* c = dynamic_cast<Collider*>(actor.get()))
            c->pairedAt_ = steps_;
    }
    return true;
}

void PhysicsWorld::collectContacts() {
    auto resolve = [this](const btCollisionObject* o, int index) -> Collider* {
        Collider* c = colliderOf(o);
        if (Rigidbody* b = bodyOf(o)) {
            if (index >= 0 && static_cast<size_t>(index) < b->children_.size())
                c = b->children_[static_cast<size_t>(index)].get();
            else if (b->children_.size() == 1)
                c = b->children_[0].get();
        }
        return c && c->world_ == this ? c : nullptr;
    };
    auto actorOf = [](const btCollisionObject* o, Collider* c) -> Object* {
        if (Rigidbody* b = bodyOf(o)) return b;
        return c;
    };
    lastCollect_ = steps_;
    btDispatcher* d = bullet().getDispatcher();
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!o0->isActive() && !o1->isActive()) continue;  // asleep: its pair stays as it was
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* c0 = resolve(o0, pt.m_index0);
            Collider* c1 = resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (!heard(c0) && !heard(c1)) continue;
            c0->pairedAt_ = c1->pairedAt_ = steps_;
            if (Rigidbody* b = bodyOf(o0)) b->pairedAt_ = steps_;
            if (Rigidbody* b = bodyOf(o1)) b->pairedAt_ = steps_;
            if (c0->isTrigger() || c1->isTrigger()) {
                if (c0->serial() > c1->serial()) std::swap(c0, c1);
                auto [it, fresh] =
                    triggerPairs_.try_emplace(PairKey{c0->serial(), c1->serial()}, TriggerPair{c0, c1});
                if (fresh) it->second.born = steps_;
                it->second.seen = steps_;
                continue;
            }
            Object* a0 = actorOf(o0, c0);
            Object* a1 = actorOf(o1, c1);
            bool swap = a0->serial() > a1->serial();
            PairKey key = swap ? PairKey{a1->serial(), a0->serial()} : PairKey{a0->serial(), a1->serial()};
            auto [it, fresh] = collisionPairs_.try_emplace(key);
            CollisionPair& pair = it->second;
            if (fresh) {
                pair.actorA = swap ? a1 : a0;
                pair.actorB = swap ? a0 : a1;
                Rigidbody* b0 = bodyOf(o0);
                Rigidbody* b1 = bodyOf(o1);
                pair.bodyA = swap ? b1 : b0;
                pair.bodyB = swap ? b0 : b1;
                pair.born = steps_;
            }
            pair.seen = steps_;
            if (pair.born != steps_) continue;  // only the contacts a pair began with are reported
            ContactRecord r;
            r.a = swap ? c1 : c0;
            r.b = swap ? c0 : c1;
            r.point = (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from body 1 towards body 0.
            r.normalOnA = swap ? -toGlm(pt.m_normalWorldOnB) : toGlm(pt.m_normalWorldOnB);
            r.separation = pt.getDistance();
            pair.contacts.push_back(r);
        }
    }
    // Enters, then exits, each in pair order; then the collisions that began.
    pending_.clear();
    for (auto& [key, p] : triggerPairs_)
        if (p.born == steps_) pending_.push_back(makeEvent(PendingEvent::Kind::TriggerEnter, p));
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
        if (it->second.seen == steps_ || keptAsleep(it->second)) {
            ++it;
            continue;
        }
        pending_.push_back(makeEvent(PendingEvent::Kind::TriggerExit, it->second));
        it = triggerPairs_.erase(it);
    }
    began_.clear();
    for (auto it = collisionPairs_.begin(); it != collisionPairs_.end();) {
        CollisionPair& p = it->second;
        if (p.seen != steps_ && !keptAsleep(p)) {
            it = collisionPairs_.erase(it);
            continue;
        }
        if (p.born == steps_) {
            began_.push_back(p);
            p.contacts.clear();
        }
        ++it;
    }
}

void PhysicsWorld::deliver() {
    delivering_ = true;
    deliverPending();
    for (const CollisionPair& p : began_) deliverCollision(p);
    delivering_ = false;
    pending_.clear();
    began_.clear();
}

void PhysicsWorld::deliverPending() {
    // Handlers may add to the queue (exits owed by what they deactivate): index, and re-read the size.
    for (pendingIndex_ = 0; pendingIndex_ < pending_.size(); ++pendingIndex_) {
        PendingEvent e = pending_[pendingIndex_];
        if (e.cancelled) continue;
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        bool enter = e.kind == PendingEvent::Kind::TriggerEnter;
        auto tell = [enter](const std::vector<Handle<GameObject>>& who, Collider* other) {
            Handle<Collider> keep(other);
            forLiveComponents(who, [&](Component& c) {
                if (Collider* o = keep.get()) enter ? c.onTriggerEnter(*o) : c.onTriggerExit(*o);
            });
        };
        tell(e.receiversA.empty() ? receiversOf(a) : e.receiversA, b);
        tell(e.receiversB.empty() ? receiversOf(b) : e.receiversB, a);
    }
}

void PhysicsWorld::deliverCollision(const CollisionPair& pair) {
    auto velocityOf = [](Object* actor) {
        auto* b = dynamic_cast<Rigidbody*>(actor);
        return b ? b->velocityBeforeStep() : glm::vec3(0.0f);
    };
    Object* actorA = pair.actorA.get();
    Object* actorB = pair.actorB.get();
    if (!actorA || !actorB) return;
    glm::vec3 relative = velocityOf(actorA) - velocityOf(actorB);
    for (int side = 0; side < 2; ++side) {
        Object* self = side == 0 ? actorA : actorB;
        Object* other = side == 0 ? actorB : actorA;
        Collision col;
        col.relativeVelocity = side == 0 ? relative : -relative;
        col.rigidbody = dynamic_cast<Rigidbody*>(other);
        std::vector<Handle<GameObject>> who;
        auto addReceiver = [&who](GameObject* g) {
            if (g && std::find(who.begin(), who.end(), Handle<GameObject>(g)) == who.end())
                who.emplace_back(g);
        };
        if (auto* b = dynamic_cast<Rigidbody*>(self)) addReceiver(b->gameObject());
        for (const ContactRecord& r : pair.contacts) {
            Collider* mine = (side == 0 ? r.a : r.b).get();
            Collider* theirs = (side == 0 ? r.b : r.a).get();
            if (!mine || !theirs) continue;
            col.contacts.push_back(
                {r.point, side == 0 ? r.normalOnA : -r.normalOnA, r.separation, mine, theirs});
            addReceiver(mine->gameObject());
        }
        if (col.contacts.empty()) return;
        col.collider = col.contacts.front().otherCollider;
        col.gameObject = col.collider->gameObject();
        forLiveComponents(who, [&](Component& c) { c.onCollisionEnter(col); });
        // A handler may have deactivated the other side; the second side then hears nothing stale.
        if (!pair.actorA.get() || !pair.actorB.get()) return;
    }
}

void PhysicsWorld::dropPairsOf(const Collider* c, bool reportExits) {
    if (c->pairedAt_ != lastCollect_) return;  // in no pair the last step found
    std::vector<PairKey> gone;
    for (auto& [key, p] : triggerPairs_)
        if (key.a == c->serial() || key.b == c->serial()) gone.push_back(key);
    for (const PairKey& key : gone) {
        TriggerPair p = triggerPairs_[key];
        triggerPairs_.erase(key);
        if (!reportExits) continue;
        // An enter still waiting in this delivery is taken back instead of being followed by an exit.
        bool cancelled = false;
        if (delivering_)
            for (size_t i = pendingIndex_ + 1; i < pending_.size(); ++i) {
                PendingEvent& e = pending_[i];
                if (!e.cancelled && e.kind == PendingEvent::Kind::TriggerEnter && e.a == p.a && e.b == p.b) {
                    e.cancelled = true;
                    cancelled = true;
                    break;
                }
            }
        if (cancelled) continue;
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b) continue;
        PendingEvent e = makeEvent(PendingEvent::Kind::TriggerExit, p);
        // Who hears it is fixed now, while the leaving collider still knows its body.
        e.receiversA = receiversOf(a);
        e.receiversB = receiversOf(b);
        pending_.push_back(std::move(e));
        if (!delivering_) {
            // Outside a step (game code deactivated something): tell them now.
            delivering_ = true;
            deliverPending();
            pending_.clear();
            delivering_ = false;
        }
    }
}

void PhysicsWorld::dropCollisionsOf(uint64_t actorSerial, uint64_t pairedAt) {
    if (pairedAt != lastCollect_) return;  // in no pair the last step found
    std::erase_if(collisionPairs_, [actorSerial](const auto& kv) {
        return kv.first.a == actorSerial || kv.first.b == actorSerial;
    });
}

}  // namespace br
