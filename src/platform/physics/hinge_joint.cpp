/*
 * Holds two bodies, or a body and the world, together with a Bullet hinge constraint that is built
 * in beforeStep(), not when settings change. configure() fixes the pivots and axes relative to the
 * objects, and beforeStep() turns them into centre-of-mass frames once the bodies are in Bullet. A
 * new anchor, axis or connection, a moved centre of mass or a leaving body releases the
 * constraint, and a later step builds it again.
 */
#include "platform/physics/hinge_joint.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/rigidbody.h"

namespace br {

HingeJoint::HingeJoint() = default;

// After onDisable() world_ is null and there is nothing left to undo.
HingeJoint::~HingeJoint() {
    if (world_) {
        release();
        world_->removeDependent(this);
    }
}

void HingeJoint::setAnchor(const glm::vec3& local) {
    if (!finite(local)) {
        Log::error("hinge on " + gameObject()->name() + ": anchor must be finite; ignored");
        return;
    }
    anchor_ = local;
    configured_ = false;
    release();
}

// The length check keeps normalize() from dividing by almost zero.
void HingeJoint::setAxis(const glm::vec3& local) {
    if (!finite(local) || glm::length(local) < 1e-6f) {
        Log::error("hinge on " + gameObject()->name() + ": axis must be a finite non-zero vector; ignored");
        return;
    }
    axis_ = glm::normalize(local);
    configured_ = false;
    release();
}

// A live hinge takes new limits in place, without a rebuild. A lower limit above the upper one is
// how Bullet is told to leave the angle free.
void HingeJoint::setLimits(float minDegrees, float maxDegrees) {
    if (!std::isfinite(minDegrees) || !std::isfinite(maxDegrees)) {
        Log::error("hinge on " + gameObject()->name() + ": limits must be finite; ignored");
        return;
    }
    minLimit_ = minDegrees;
    maxLimit_ = maxDegrees;
    if (constraint_) {
        if (minLimit_ <= maxLimit_)
            constraint_->setLimit(glm::radians(minLimit_), glm::radians(maxLimit_));
        else
            constraint_->setLimit(1.0f, -1.0f);
    }
}

void HingeJoint::setConnectedBody(Rigidbody* body) {
    release();
    connected_ = body;
    // Tells a hinge meant for the world from one whose body was destroyed; connected_ gives null
    // for both.
    connectedToWorld_ = body == nullptr;
    // The bodies are joined where they stand now.
    configure();
}

void HingeJoint::onEnable() {
    world_ = &PhysicsWorld::get();
    world_->addDependent(this);
}

// release() needs world_ to take the constraint out of Bullet, so the pointer is cleared last.
void HingeJoint::onDisable() {
    if (!world_) return;
    release();
    world_->removeDependent(this);
    world_ = nullptr;
}

// Expresses one world anchor in both objects' frames. Without rotation or scale, an own body at
// the origin with anchor (1, 0, 0) and another at (3, 0, 0) give pivotA_ (1, 0, 0) and pivotB_
// (-2, 0, 0).
void HingeJoint::configure() {
    Rigidbody* own = getComponent<Rigidbody>();
    if (!own) return;
    const Transform& ta = own->transform();
    glm::quat qa = ta.rotation();
    glm::vec3 worldAnchor = ta.transformPoint(anchor_);
    // Kept relative to the objects' origins: a centre of mass set later must not move the hinge.
    pivotA_ = glm::inverse(qa) * (worldAnchor - ta.position());
    axisA_ = axis_;
    if (Rigidbody* other = connected_.get()) {
        glm::quat qb = other->transform().rotation();
        pivotB_ = glm::inverse(qb) * (worldAnchor - other->transform().position());
        axisB_ = glm::inverse(qb) * (qa * axis_);
    }
    configured_ = true;
}

void HingeJoint::beforeStep(float /*dt*/) {
    Rigidbody* own = getComponent<Rigidbody>();
    Rigidbody* other = connected_.get();
    if (constraint_) {
        // Bullet holds the hinge in centre-of-mass frames: follow a centre that moved.
        bool moved =
            (own && own->centerOfMass() != builtComA_) || (other && other->centerOfMass() != builtComB_);
        if (!moved) return;
        release();
    }
    if (!own) {
        // warned_ is not cleared again, so a joint logs one setup error, not one each step.
        if (!warned_) Log::error("hinge on " + gameObject()->name() + " has no Rigidbody on its object");
        warned_ = true;
        return;
    }
    if (!own->bullet()) return;
    // Without this test a destroyed partner would leave the body hinged to the world.
    if (!connectedToWorld_ && (!other || !other->bullet())) return;  // gone, or not in the world yet
    if (other == own) {
        if (!warned_) Log::error("hinge on " + gameObject()->name() + " cannot connect its body to itself");
        warned_ = true;
        return;
    }
    // Skipped when a body merely comes back, so the hinge keeps its old pivots instead of joining
    // the bodies where they now stand.
    if (!configured_) configure();
    builtComA_ = own->centerOfMass();
    builtComB_ = other ? other->centerOfMass() : glm::vec3(0.0f);
    if (other)
        constraint_ =
            std::make_unique<btHingeConstraint>(*own->bullet(), *other->bullet(), toBt(pivotA_ - builtComA_),
                                                toBt(pivotB_ - builtComB_), toBt(axisA_), toBt(axisB_));
    else
        constraint_ =
            std::make_unique<btHingeConstraint>(*own->bullet(), toBt(pivotA_ - builtComA_), toBt(axisA_));
    if (minLimit_ <= maxLimit_) constraint_->setLimit(glm::radians(minLimit_), glm::radians(maxLimit_));
    // The flag turns off collisions between the two linked bodies.
    world_->bullet().addConstraint(constraint_.get(), true);
    // A sleeping body would not react to the new constraint until something woke it.
    own->bullet()->activate(true);
    if (other) other->bullet()->activate(true);
}

// The constraint refers to both bodies, so it must go before either does.
void HingeJoint::bodyLeaving(Rigidbody& body) {
    if (!constraint_) return;
    if (&body == getComponent<Rigidbody>() || &body == connected_.get()) release();
}

// Bullet keeps a raw pointer to the constraint, so it is removed from the world before it is
// deleted. Calling this with no constraint does nothing.
void HingeJoint::release() {
    if (!constraint_) return;
    if (world_) world_->bullet().removeConstraint(constraint_.get());
    constraint_.reset();
}

}  // namespace br
