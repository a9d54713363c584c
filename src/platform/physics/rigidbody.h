#pragma once
// A rigid body: the object moves under gravity, forces and contacts, as one piece with the colliders on it
// and its children (those without a body of their own). Moving the object's transform moves the body (a
// teleport that keeps its velocity); after each step a dynamic body writes its pose back to the transform.
// A kinematic body follows its transform and pushes dynamic bodies, but nothing pushes it.
//
// Interpolation (on by default): between physics steps the transform of a dynamic body shows its pose
// interpolated between the last two steps, so what is drawn moves on every frame at any frame rate; the
// body itself keeps the physics pose (position(), rotation()). That write-back is not a game write: it
// never counts as a teleport.
//
// Drag works as the game expects: each step the velocity is multiplied by 1 / (1 + drag * dt), so drag 10
// brakes a vehicle to a stop within about a second, while 0.1 or 0.01 barely slows it.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace br {

class Collider;
class PhysicsWorld;

enum class ForceMode {
    Force,           // newtons, applied over the step
    Acceleration,    // m/s^2, over the step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;
    /// A body with the same settings, at rest.
    std::unique_ptr<Component> clone() const override;

    /// Kilograms; values that are not positive and finite are rejected with an error line.
    float mass() const { return mass_; }
    void setMass(float kg);
    /// Linear drag per second (>= 0). 10 brakes; 0.1 and 0.01 release.
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    /// Angular drag per second (>= 0).
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);

    /// Show the pose interpolated between the last two steps in the transform (see above).
    bool interpolate = true;
    /// The object's pose as the physics world holds it (the last step's result, or the transform while
    /// the body is not in the world).
    glm::vec3 position() const;
    glm::quat rotation() const;

    /// World-space velocity of the centre of mass, m/s.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    /// World-space angular velocity, rad/s.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    /// Velocity of a world-space point fixed to the body, m/s.
    glm::vec3 pointVelocity(const glm::vec3& worldPoint) const;

    /// Centre of mass in the object's local space (metres); the origin by default.
    glm::vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const glm::vec3& local);
    glm::vec3 worldCenterOfMass() const;

    /// Applies a force (or impulse, see ForceMode) through the centre of mass, or at a world point.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// True while Bullet has put the body to sleep (it wakes on contact, force or teleport).
    bool isSleeping() const;
    void wakeUp();

    /// Velocity at the start of the last step (what contacts that began in it were approached with).
    glm::vec3 velocityBeforeStep() const { return velocityBeforeStep_; }

    void onEnable() override;
    void onDisable() override;

    // Internal: for PhysicsWorld, HingeJoint and the vehicle package.
    btRigidBody* bullet() const { return body_.get(); }

  private:
    friend class PhysicsWorld;
    void applyMassProps();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    glm::vec3 centerOfMass_{0.0f};
    // Velocities asked for before the body entered the world.
    glm::vec3 pendingVelocity_{0.0f};
    glm::vec3 pendingAngular_{0.0f};
    glm::vec3 velocityBeforeStep_{0.0f};

    // World state, kept by PhysicsWorld.
    PhysicsWorld* world_ = nullptr;
    size_t bodyIndex_ = 0;       // in the world's list of bodies
    uint64_t pairedAt_ = ~0ull;  // the last step that found it in a pair
    bool queuedForBuild_ = false;
    std::vector<Collider*> parts_;  // colliders placed with this body (compound parts and triggers)
    bool shapeDirty_ = true;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes_;
    std::vector<Handle<Collider>> children_;  // compound child i is children_[i]
    std::unique_ptr<btRigidBody> body_;
    glm::vec3 syncedPosition_{0.0f};
    glm::quat syncedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // The object's pose after the step before last and after the last step (for interpolation).
    glm::vec3 previousPosition_{0.0f}, currentPosition_{0.0f};
    glm::quat previousRotation_{1.0f, 0.0f, 0.0f, 0.0f}, currentRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool shownBetweenSteps_ = false;  // the transform shows an interpolated pose
};

}  // namespace br
