/*
 * Stores the local pose and derives the world pose from it on demand. Writes mark the subtree
 * stale and notify watchers; a read climbs to the nearest fresh ancestor and rebuilds back down.
 * The world-space setters read the parent's pose and convert into its space, so the local values
 * remain the one source. The parent and child links belong to GameObject, which the hierarchy
 * methods ask each time.
 */
#include "platform/core/transform.h"

#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/game_object.h"

namespace br {

void Transform::rebuild() const {
    // The same sums as walking the parent chain on every read, so that cached and fresh poses agree
    // to the bit.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    if (const Transform* p = parent()) {
        // Recurses up the stale part of the chain, after which the parent's cached fields can be
        // read directly. It also keeps the rule that a fresh transform has no stale ancestor.
        p->refresh();
        world_ = p->world_ * local;
        worldPosition_ = glm::vec3(p->world_ * glm::vec4(localPosition_, 1.0f));
        worldRotation_ = p->worldRotation_ * localRotation_;
        // Multiplied axis by axis, without regard to rotation. Under an unevenly scaled parent a
        // rotated child is sheared, which world_ holds but this vector cannot express.
        worldScale_ = p->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = false;
}

void Transform::markStale() {
    stale_ = true;
    if (watch_) watch_->transformMoved();
    // Calling changed() ends the walk at a stale child: ten writes in a row with no read between
    // them walk the subtree once.
    for (auto& c : owner_->children()) c->transform().changed();
}

// Unlike markStale, this visits every descendant, even stale ones, because their watchers must
// hear of the new hierarchy whether or not a move note is outstanding.
void Transform::parentChanged() {
    stale_ = true;
    if (watch_) {
        watch_->hierarchyChanged();
        watch_->transformMoved();
    }
    for (auto& c : owner_->children()) c->transform().parentChanged();
}

void Transform::setWatch(TransformWatch* watch) {
    watch_ = watch;
    // A stale transform owes its new watcher a note it was never sent: read it, so the next change sends
    // one.
    refresh();
}

void Transform::setPosition(const glm::vec3& pos) {
    Transform* p = parent();
    if (!p) {
        localPosition_ = pos;
        changed();
        return;
    }
    // The inverse of the parent's matrix carries the point into local space: with an unrotated
    // parent at (10, 0, 0) and scale 2, world (14, 0, 0) becomes local (2, 0, 0).
    glm::mat4 m = p->localToWorldMatrix();
    float det = glm::determinant(m);
    if (det != 0.0f && std::isfinite(det)) {
        localPosition_ = glm::vec3(glm::inverse(m) * glm::vec4(pos, 1.0f));
        changed();
        return;
    }
    // A parent scaled to zero has no inverse (it would write NaN that outlives the scale): along a
    // collapsed axis every local offset lands on the same point, so take 0 there.
    glm::vec3 s = p->lossyScale();
    // Undoes the parent's offset, rotation and scale in turn. For an unrotated parent at the
    // origin with scale (2, 0, 1), the point (4, 5, 6) gives (2, 0, 6).
    glm::vec3 local = glm::inverse(p->rotation()) * (pos - p->position());
    for (int i = 0; i < 3; ++i) local[i] = s[i] != 0.0f ? local[i] / s[i] : 0.0f;
    localPosition_ = local;
    changed();
}

void Transform::setRotation(const glm::quat& q) {
    Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // stops rounding errors from building up over repeated turns.
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
    changed();
}

glm::vec3 Transform::transformPoint(const glm::vec3& pt) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(pt, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& pt) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(pt, 1.0f));
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target at the same place gives no direction, so the rotation is left alone.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // Looking along the up vector, within about 0.8 degrees, leaves no usable sideways axis; +Z
    // then stands in for up.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    setRotation(glm::quatLookAtLH(dir, up));
}

void Transform::rotate(const glm::vec3& euler, bool world) {
    glm::quat r = quatFromEuler(euler);
    // Multiplying on the left turns about the world axes, on the right about the transform's own.
    if (world)
        setRotation(r * rotation());
    else
        setLocalRotation(localRotation_ * r);
}

void Transform::translate(const glm::vec3& delta, bool world) {
    // A local delta is rotated but not scaled, so its length is the distance moved in the world.
    setPosition(position() + (world ? delta : rotation() * delta));
}

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    owner_->setParent(newParent ? newParent->gameObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const { return static_cast<int>(owner_->children().size()); }

Transform* Transform::getChild(int index) const {
    auto& c = owner_->children();
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return &c[static_cast<size_t>(index)]->transform();
}

// Follows one name per pass. Among equal names the first child is taken, with no return to the
// others if the rest of the path fails below it. An empty path gives this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& c : cur->owner_->children())
            if (c->name() == part) {
                next = &c->transform();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::isChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

glm::quat Transform::quatFromEuler(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    return glm::normalize(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

glm::vec3 Transform::eulerFromQuat(const glm::quat& q) {
    float y, x, z;
    glm::mat4 m = glm::mat4_cast(q);
    glm::extractEulerAngleYXZ(m, y, x, z);
    if (std::abs(std::cos(x)) < 1e-4f) {
        // Pitched straight up or down, only yaw minus roll is defined: put it all in the yaw.
        z = 0.0f;
        // With roll at 0 the first matrix column is (cos yaw, 0, -sin yaw), from which atan2
        // recovers the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // fmod keeps the sign, so -90 stays -90 and then becomes 270. A tiny negative such as
        // -0.00001 would end up just under 360 and is snapped to 0.
        d[i] = std::fmod(d[i], 360.0f);
        if (d[i] < 0) d[i] += 360.0f;
        if (d[i] >= 359.9999f) d[i] = 0.0f;
    }
    return d;
}

}  // namespace br
