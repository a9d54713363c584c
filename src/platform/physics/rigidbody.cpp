/*
 * Keeps a body's settings on the component and mirrors them onto a Bullet body while one exists.
 * Setters validate first, so a rejected value leaves the previous state untouched; they then store
 * it and push it to Bullet or mark the shape for rebuilding. The world and the Bullet body can
 * each be absent, so getters fall back to the pending velocities and the transform. Bullet's
 * origin is the centre of mass, not the object's origin, and the pose and force code converts
 * between the two.
 */
#include "platform/physics/rigidbody.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace br {
namespace {

// NaN and infinity fail isfinite, so they never reach the stored rate. A component without a game
// object is logged as "?".
bool validRate(float v, const Rigidbody& b, const char* what) {
    if (std::isfinite(v) && v >= 0.0f) return true;
    Log::error(std::string("rigidbody on ") + (b.gameObject() ? b.gameObject()->name() : "?") + ": " + what +
               " must be finite and >= 0; kept the previous value");
    return false;
}

}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Covers destruction while still registered, since the world's list of bodies would otherwise
    // keep a dangling pointer.
    if (world_) world_->removeBody(this);
}

void Rigidbody::onEnable() { PhysicsWorld::get().addBody(this); }

void Rigidbody::onDisable() {
    if (world_) world_->removeBody(this);
}

void Rigidbody::setMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0.0f) {
        Log::error("rigidbody on " + gameObject()->name() + ": mass must be finite and > 0; kept " +
                   std::to_string(mass_));
        return;
    }
    mass_ = kg;
    applyMassProps();
}

void Rigidbody::setDrag(float perSecond) {
    if (validRate(perSecond, *this, "drag")) drag_ = perSecond;
}

void Rigidbody::setAngularDrag(float perSecond) {
    if (validRate(perSecond, *this, "angular drag")) angularDrag_ = perSecond;
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    // The Bullet body changes kind and broadphase category: it leaves and comes back.
    if (PhysicsWorld* w = world_) {
        // The local copy of the pointer stays usable for addBody even if removeBody clears world_.
        w->removeBody(this);
        w->addBody(this);
    }
}

void Rigidbody::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    if (!body_) return;
    if (on) {
        // Bullet hands out world gravity only to bodies without this flag, so it has to match
        // useGravity_ whenever the body is added to a world again.
        body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        if (!kinematic_) body_->setGravity(world_->bullet().getGravity());
    } else {
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The flag alone does not cancel gravity the body already holds, so that is zeroed too.
        body_->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    body_->activate(true);
}

glm::vec3 Rigidbody::velocity() const { return body_ ? toGlm(body_->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::setVelocity(const glm::vec3& v) {
    if (!finite(v)) {
        Log::error("rigidbody on " + gameObject()->name() + ": velocity must be finite; ignored");
        return;
    }
    // Stored even when there is no body or it is kinematic; only a dynamic body receives it at
    // once.
    pendingVelocity_ = v;
    if (body_ && !kinematic_) {
        body_->setLinearVelocity(toBt(v));
        body_->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    return body_ ? toGlm(body_->getAngularVelocity()) : pendingAngular_;
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    if (!finite(w)) {
        Log::error("rigidbody on " + gameObject()->name() + ": angular velocity must be finite; ignored");
        return;
    }
    pendingAngular_ = w;
    if (body_ && !kinematic_) {
        body_->setAngularVelocity(toBt(w));
        body_->activate(true);
    }
}

glm::vec3 Rigidbody::pointVelocity(const glm::vec3& worldPoint) const {
    if (!body_) return pendingVelocity_ + glm::cross(pendingAngular_, worldPoint - worldCenterOfMass());
    // Despite its name, the Bullet call takes an offset from the centre of mass in world axes and
    // returns v + w x offset, like the branch above.
    return toGlm(body_->getVelocityInLocalPoint(toBt(worldPoint) - body_->getCenterOfMassPosition()));
}

void Rigidbody::setCenterOfMass(const glm::vec3& local) {
    if (!finite(local)) {
        Log::error("rigidbody on " + gameObject()->name() + ": centre of mass must be finite; ignored");
        return;
    }
    if (local == centerOfMass_) return;
    centerOfMass_ = local;
    // The flag is set even outside a world, so the change is still pending when the body is added.
    shapeDirty_ = true;
    if (world_) world_->markShapeDirty(this);
}

glm::vec3 Rigidbody::position() const {
    if (!body_) return transform().position();
    const btTransform& w = body_->getWorldTransform();
    // Steps back from the centre of mass to the object's origin. With an unrotated body at y = 2
    // and a local centre of (0, -0.5, 0), the object is at y = 2.5.
    return toGlm(w.getOrigin()) - toGlm(w.getRotation()) * centerOfMass_;
}

glm::quat Rigidbody::rotation() const {
    return body_ ? toGlm(body_->getWorldTransform().getRotation()) : transform().rotation();
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (body_) return toGlm(body_->getWorldTransform().getOrigin());
    const Transform& t = transform();
    return t.position() + t.rotation() * centerOfMass_;
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    addForceAtPosition(force, worldCenterOfMass(), mode);
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    if (!finite(force) || !finite(worldPoint)) {
        Log::error("rigidbody on " + gameObject()->name() + ": force must be finite; ignored");
        return;
    }
    // body_ is read only after the flush, so the force goes to whichever body the flush leaves in
    // place.
    if (world_) world_->flush();
    if (!body_ || kinematic_) return;
    btVector3 f = toBt(force);
    // Bullet divides by mass, so multiplying first cancels it: a 2 m/s change on 1500 kg becomes a
    // 3000 N s impulse.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= mass_;
    btVector3 rel = toBt(worldPoint) - body_->getCenterOfMassPosition();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        body_->applyForce(f, rel);
    else
        body_->applyImpulse(f, rel);
    body_->activate(true);
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (!finite(torque)) {
        Log::error("rigidbody on " + gameObject()->name() + ": torque must be finite; ignored");
        return;
    }
    if (world_) world_->flush();
    if (!body_ || kinematic_) return;
    btVector3 t = toBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Scale by the world inertia so that the change does not depend on the mass.
        btMatrix3x3 inv = body_->getInvInertiaTensorWorld();
        // Inverting the inverse gives the world inertia, which Bullet's own multiplication then
        // cancels. A singular tensor, as with zero inverse inertia, cannot be inverted, so the
        // torque passes unscaled.
        if (inv.determinant() != 0.0f) t = inv.inverse() * t;
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        body_->applyTorque(t);
    else
        body_->applyTorqueImpulse(t);
    body_->activate(true);
}

// A kinematic body or a missing one reports false, whatever its activation state.
bool Rigidbody::isSleeping() const { return body_ && !kinematic_ && !body_->isActive(); }

void Rigidbody::wakeUp() {
    if (body_) body_->activate(true);
}

void Rigidbody::applyMassProps() {
    if (!body_) return;
    if (kinematic_) {
        // Zero mass means infinite mass to Bullet, so forces and contacts cannot move the body.
        body_->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    } else {
        // Bullet reads a zero inertia component as no rotation about that axis, hence the
        // fallback. A solid ball has 0.4 m r^2, so r = 0.5 gives 0.1 m: 100 kg m^2 for 1000 kg.
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (compound_ && compound_->getNumChildShapes() > 0)
            compound_->calculateLocalInertia(mass_, inertia);
        else
            inertia =
                btVector3(1.0f, 1.0f, 1.0f) * (0.1f * mass_);  // a half-metre ball, until it has colliders
        body_->setMassProps(mass_, inertia);
    }
    // setMassProps changes only the local inverse inertia; this refreshes the world-space tensor
    // that torques use.
    body_->updateInertiaTensor();
}

std::unique_ptr<Component> Rigidbody::clone() const {
    auto b = std::make_unique<Rigidbody>();
    // The new component has no world or body yet, so these setters only store values. Velocities
    // are not copied and stay zero.
    b->setMass(mass_);
    b->setDrag(drag_);
    b->setAngularDrag(angularDrag_);
    b->setKinematic(kinematic_);
    b->setUseGravity(useGravity_);
    b->setCenterOfMass(centerOfMass_);
    b->setEnabled(enabled());
    return b;
}

}  // namespace br
