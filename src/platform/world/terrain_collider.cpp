/*
 * Wraps one shared Heightfield for physics: setField stores and centres it, makeShape turns its
 * samples into a Bullet shape, and surfaceAt reads the paint from the same field.
 */
#include "platform/world/terrain_collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_glue.h"

namespace br {

void TerrainCollider::setField(std::shared_ptr<const Heightfield> field) {
    field_ = std::move(field);
    // Bullet centres the shape on the middle of its height range.
    const float mid = field_ ? 0.5f * (field_->minHeight() + field_->maxHeight()) : 0.0f;
    setCenter({0.0f, mid, 0.0f});
    changed();
}

SurfaceKind TerrainCollider::surfaceAt(const glm::vec3& worldPoint) const {
    if (!field_) return surface;
    const glm::vec3 local = gameObject() ? transform().inverseTransformPoint(worldPoint) : worldPoint;
    return field_->surfaceAt(local.x, local.z);
}

std::unique_ptr<btCollisionShape> TerrainCollider::makeShape(const glm::vec3& scale) const {
    // Without a field, a box 2 mm across keeps the result non-null.
    if (!field_) return std::make_unique<btBoxShape>(btVector3(0.001f, 0.001f, 0.001f));
    const int n = field_->resolution();
    // Bullet keeps the pointer to the heights and copies nothing, so the field must outlive the
    // shape.
    auto shape = std::make_unique<btHeightfieldTerrainShape>(
        n, n, field_->heights().data(), field_->minHeight(), field_->maxHeight(), 1, false);
    // Bullet spaces the samples one unit apart, so x and z are stretched by the cell size; heights
    // take only the object's scale.
    shape->setLocalScaling(btVector3(field_->cell() * scale.x, scale.y, field_->cell() * scale.z));
    shape->buildAccelerator();
    return shape;
}

}  // namespace br
