#pragma once
// The ground's collider: Bullet's heightfield shape reading the Heightfield's heights in place, static,
// placed so sample (0, 0) lies at the field's origin corner in the object's space. Wheels ask it for the
// surface under them, and it answers with the paint at that point.

#include <memory>

#include "platform/physics/collider.h"
#include "platform/world/heightfield.h"

namespace br {

class TerrainCollider : public Collider {
  public:
    TerrainCollider() : Collider(ColliderShape::Heightfield) {}

    /// The ground to collide with; shared with the drawing and the queries, kept alive by this collider.
    /// Put the collider's object at the origin without rotation or scale: the field is in world metres.
    void setField(std::shared_ptr<const Heightfield> field);
    const Heightfield* field() const { return field_.get(); }

    /// The surface painted at the sample nearest the point; the collider's own surface without a field.
    SurfaceKind surfaceAt(const glm::vec3& worldPoint) const override;

  private:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    std::shared_ptr<const Heightfield> field_;
};

}  // namespace br
