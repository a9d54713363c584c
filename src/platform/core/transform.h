#pragma once
// Position, rotation and scale of a scene object relative to its parent. Angles are in degrees; forward is
// +Z, up is +Y, right is +X. Euler angles apply Z, then X, then Y (as the game's content was authored).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace br {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }

    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s) { localScale_ = s; }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const glm::vec3& e) { localRotation_ = quatFromEuler(e); }

    /// World-space pose.
    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const glm::vec3& e) { setRotation(quatFromEuler(e)); }
    glm::vec3 lossyScale() const;
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
        setPosition(p);
        setRotation(q);
    }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 transformPoint(const glm::vec3& p) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 transformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 inverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

    /// Turns the transform so that forward points at `target`.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    /// Rotates by Euler angles in degrees, in local space (or world space when `world` is true).
    void rotate(const glm::vec3& euler, bool world = false);
    void translate(const glm::vec3& delta, bool world = false);

    Transform* parent() const;
    /// Re-parents the object; with `worldPositionStays` the world pose is kept.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* getChild(int index) const;
    /// A direct child by name, or a path of names joined by "/".
    Transform* find(std::string_view path) const;
    Transform* root() const;
    bool isChildOf(const Transform* other) const;

    static glm::quat quatFromEuler(const glm::vec3& degrees);
    /// Euler angles in degrees, each in [0, 360).
    static glm::vec3 eulerFromQuat(const glm::quat& q);

  private:
    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace br
