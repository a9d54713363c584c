#pragma once
// Internal to the physics and vehicle packages: conversions between glm and Bullet, and the broadphase
// categories that decide which pairs Bullet looks at.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/object.h"

namespace br {

class Collider;
class Rigidbody;

inline btVector3 toBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

inline bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Broadphase categories. A pair is looked at when each side's group is in the other's mask: static and
// kinematic sides never meet each other, and a trigger needs a body on one side at least.
namespace category {
constexpr int kStatic = 1;         // solid collider without a body
constexpr int kStaticTrigger = 2;  // trigger without a body
constexpr int kDynamic = 4;        // dynamic body (its solid colliders)
constexpr int kKinematic = 8;      // kinematic body (its solid colliders)
constexpr int kBodyTrigger = 16;   // trigger that moves with a body
constexpr int kAll = 31;
constexpr int maskOf(int group) {
    switch (group) {
        case kStatic:
            return kDynamic | kBodyTrigger;
        case kStaticTrigger:
            return kDynamic | kKinematic | kBodyTrigger;
        case kDynamic:
            return kAll;
        case kKinematic:
            return kStaticTrigger | kDynamic | kBodyTrigger;
        default:
            return kAll;
    }
}
}  // namespace category

// What a Bullet object stands for: its user index says which, its user pointer points at it.
enum : int { kUserBody = 1, kUserCollider = 2, kUserRetired = 3 };

inline Rigidbody* bodyOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kUserBody ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}
inline Collider* colliderOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kUserCollider ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

// Every Bullet object of one body (its compound and the triggers that move with it) carries the same
// owner tag in user index 2, so rays and pairs can leave a body's own parts out; 0 for static ones.
inline int ownerTag(const Object* body) { return body ? static_cast<int>(body->slot()) + 1 : 0; }

/// Closest hit along a ray, optionally past triggers and past one owner's parts; remembers the compound
/// child that was hit.
struct FilteredRayCallback : btCollisionWorld::ClosestRayResultCallback {
    FilteredRayCallback(const btVector3& from, const btVector3& to, bool skipTriggers, int ignoreOwner)
        : ClosestRayResultCallback(from, to), skipTriggers(skipTriggers), ignoreOwner(ignoreOwner) {
        // The default ray-versus-convex test is off by centimetres on large boxes such as the ground.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kUserRetired) return false;
        if (skipTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return false;
        return ignoreOwner == 0 || o->getUserIndex2() != ignoreOwner;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    bool skipTriggers;
    int ignoreOwner;
    int childIndex = -1;
};

}  // namespace br
