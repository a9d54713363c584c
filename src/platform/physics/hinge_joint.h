#pragma once
// A hinge between the body on this object and a connected body (or the world): the two keep the anchor
// point in common and may only turn about the axis. The connected side's anchor is taken from where the
// two bodies are when the connection is made. Bodies joined by a hinge do not collide with each other.
// When either body leaves the world the hinge lets go; it holds again when both are back. A connected
// body that is destroyed ends the connection.

#include <glm/glm.hpp>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

class btHingeConstraint;

namespace br {

class Rigidbody;

class HingeJoint : public Component, public PhysicsDependent {
  public:
    HingeJoint();
    ~HingeJoint() override;

    /// Anchor in this object's local space (metres) and hinge axis in its local space.
    glm::vec3 anchor() const { return anchor_; }
    void setAnchor(const glm::vec3& local);
    glm::vec3 axis() const { return axis_; }
    void setAxis(const glm::vec3& local);
    /// Limits of the hinge angle in degrees; min > max (the default) leaves it free.
    void setLimits(float minDegrees, float maxDegrees);

    /// Joins this object's body to `body` at the anchor, replacing any previous connection; null joins
    /// it to the world. The body is not owned.
    void setConnectedBody(Rigidbody* body);
    Rigidbody* connectedBody() const { return connected_.get(); }
    /// True while the hinge holds in the Bullet world.
    bool holding() const { return constraint_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

    void beforeStep(float dt) override;
    void bodyLeaving(Rigidbody& body) override;

  private:
    void release();
    void configure();

    glm::vec3 anchor_{0.0f};
    glm::vec3 axis_{1.0f, 0.0f, 0.0f};
    float minLimit_ = 1.0f, maxLimit_ = -1.0f;
    Handle<Rigidbody> connected_;
    bool connectedToWorld_ = true;
    bool configured_ = false;
    // The hinge in each object's local frame (unscaled), fixed when the connection is made, and the
    // centres of mass Bullet's frames were made for.
    glm::vec3 pivotA_{0.0f}, axisA_{1.0f, 0.0f, 0.0f}, pivotB_{0.0f}, axisB_{1.0f, 0.0f, 0.0f};
    glm::vec3 builtComA_{0.0f}, builtComB_{0.0f};
    std::unique_ptr<btHingeConstraint> constraint_;
    PhysicsWorld* world_ = nullptr;
    bool warned_ = false;
};

}  // namespace br
