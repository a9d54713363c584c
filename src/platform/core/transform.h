#pragma once
// Position, rotation and scale of a scene object relative to its parent. Angles are in degrees; forward is
// +Z, up is +Y, right is +X. Euler angles apply Z, then X, then Y (as the game's content was authored).
// The world pose is cached: a write marks the transform and every descendant stale (a stale transform's
// descendants are all stale already, so the walk stops there), and the next read rebuilds it from the
// parent's.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace br {

class GameObject;

/// Told when a watched transform's world pose may have changed (a write to it or to an ancestor), and
/// when it or an ancestor changed parent. Calls come in the middle of the write: a watcher only takes
/// note. After a move note it gets no further one until the transform's world pose has been read.
class TransformWatch {
  public:
    virtual void transformMoved() = 0;
    virtual void hierarchyChanged() = 0;

  protected:
    ~TransformWatch() = default;
};

class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }

    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        changed();
    }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        changed();
    }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        changed();
    }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const glm::vec3& e) {
        localRotation_ = quatFromEuler(e);
        changed();
    }

    /// World-space pose.
    glm::vec3 position() const {
        refresh();
        return worldPosition_;
    }
    void setPosition(const glm::vec3& p);
    glm::quat rotation() const {
        refresh();
        return worldRotation_;
    }
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const glm::vec3& e) { setRotation(quatFromEuler(e)); }
    glm::vec3 lossyScale() const {
        refresh();
        return worldScale_;
    }
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
        setPosition(p);
        setRotation(q);
    }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localToWorldMatrix() const {
        refresh();
        return world_;
    }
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

    /// Internal: the one watcher of this transform (the physics world's record of its object), or null.
    /// Not owned; the watcher clears itself before it goes.
    void setWatch(TransformWatch* watch);
    TransformWatch* watch() const { return watch_; }
    /// Internal, for GameObject: the object changed parent; the subtree is stale and its watchers told.
    void parentChanged();

  private:
    void changed() {
        if (!stale_) markStale();
    }
    void markStale();
    void refresh() const {
        if (stale_) rebuild();
    }
    void rebuild() const;

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    TransformWatch* watch_ = nullptr;
    // The world pose, rebuilt on the first read after a change here or above.
    mutable bool stale_ = true;
    mutable glm::vec3 worldPosition_{0.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
};

}  // namespace br
