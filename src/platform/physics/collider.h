#pragma once
// Collision volumes: box, sphere and capsule, solid or trigger, placed by their object's transform and a
// local centre. A collider moves with the nearest enabled Rigidbody on its object or a parent; without
// one it is static. Triggers report colliders entering and leaving (to the components of both objects,
// and of the bodies they move with); solid colliders stop bodies and report collisions. Triggers and
// collisions need a Rigidbody on at least one side; two static or kinematic sides report nothing.
// Sizes are scaled by the object's world scale when the collider enters the world or a size changes.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/surface.h"

class btCollisionObject;
class btCollisionShape;

namespace br {

class GameObject;
class PhysicsWorld;
class Rigidbody;
struct PhysicsNode;

enum class ColliderShape { Box, Sphere, Capsule, Heightfield, Compound };

class Collider : public Component {
  public:
    ~Collider() override;

    ColliderShape shape() const { return shape_; }
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);
    /// Centre of the volume in the object's local space (metres, before scale).
    glm::vec3 center() const { return center_; }
    void setCenter(const glm::vec3& local);
    /// The body this collider moves with; null when static or not in the world.
    Rigidbody* attachedRigidbody() const;
    /// What a tyre touching this collider drives on.
    SurfaceKind surface = SurfaceKind::Asphalt;
    /// The surface at a world point on this collider; a painted collider (terrain) overrides it.
    virtual SurfaceKind surfaceAt(const glm::vec3& worldPoint) const;

    void onEnable() override;
    void onDisable() override;

  protected:
    explicit Collider(ColliderShape shape);
    /// Copies the settings shared by every shape (trigger, centre, surface, enabled) to `to`.
    void copySettingsTo(Collider& to) const;
    /// A size changed: the world rebuilds the shape before the next step.
    void changed();

  private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    /// A new Bullet shape at the object's world `scale`; the caller owns it.
    virtual std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const = 0;

    ColliderShape shape_;
    bool trigger_ = false;
    glm::vec3 center_{0.0f};

    // World state, kept by PhysicsWorld.
    PhysicsWorld* world_ = nullptr;
    PhysicsNode* node_ = nullptr;  // the world's record of this collider's object
    Collider* prevInWorld_ = nullptr;
    Collider* nextInWorld_ = nullptr;
    uint64_t order_ = 0;         // when it entered the world: the order of parts in a compound
    uint64_t pairedAt_ = ~0ull;  // the last step that found it in a pair
    uint64_t insertedAt_ = 0;    // when its own Bullet object went into Bullet's world
    bool queuedForPlacing_ = false;
    Handle<Rigidbody> attached_;
    bool placed_ = false;      // assigned to a body's compound or given its own object
    bool standalone_ = false;  // has its own Bullet object (static colliders and every trigger)
    bool dirty_ = true;
    std::unique_ptr<btCollisionShape> shapeObject_;
    std::unique_ptr<btCollisionObject> object_;
    glm::vec3 syncedPosition_{0.0f};
    glm::quat syncedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // As a part of a body's compound: its pose relative to the body's transform when the compound was built.
    glm::vec3 inBodyPosition_{0.0f};
    glm::quat inBodyRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

class BoxCollider : public Collider {
  public:
    std::unique_ptr<Component> clone() const override;
    BoxCollider() : Collider(ColliderShape::Box) {}
    /// Full edge lengths in metres (before scale); negative or non-finite values are rejected.
    glm::vec3 size() const { return size_; }
    void setSize(const glm::vec3& size);

  private:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
  public:
    std::unique_ptr<Component> clone() const override;
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    /// Metres (before scale; the largest axis of the scale applies).
    float radius() const { return radius_; }
    void setRadius(float radius);

  private:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  public:
    std::unique_ptr<Component> clone() const override;
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return radius_; }
    void setRadius(float radius);
    /// Full height including both caps, metres; never less than twice the radius.
    float height() const { return height_; }
    void setHeight(float height);
    /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void setDirection(int axis);

  private:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

/// One point of contact, as seen from the receiving side.
struct ContactPoint {
    /// World-space point (midway between the two surfaces).
    glm::vec3 point{0.0f};
    /// World-space normal pointing from the other side towards this one.
    glm::vec3 normal{0.0f};
    /// Distance between the surfaces (negative: overlap), metres.
    float separation = 0.0f;
    /// The collider on the receiving side and the one on the other side.
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// A collision as delivered to onCollisionEnter. Pointers are valid for the length of the call.
struct Collision {
    /// The other side: the collider of the first contact, its object and its body (null when static).
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
    /// Velocity of this side minus velocity of the other, in m/s, as they were when the contact began.
    glm::vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;
};

}  // namespace br
