/*
 * Checks and stores the settings of the box, sphere and capsule colliders and turns them into
 * Bullet shapes. An accepted change ends in changed(), which flags the collider and tells the
 * world, if it is in one, to rebuild it; makeShape() then bakes the object's scale into the new
 * shape. Enabling enters the collider into the PhysicsWorld, and disabling or destroying it takes
 * it out.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace br {
namespace {

// Setters accept 0, so makeShape() raises box edges and radii to this floor and Bullet never gets
// a flat or empty shape.
constexpr float kMinSize = 1e-3f;

bool validLength(float v, const Collider& c, const char* what) {
    if (std::isfinite(v) && v >= 0.0f) return true;
    Log::error(std::string("collider on ") + (c.gameObject() ? c.gameObject()->name() : "?") + ": " + what +
               " must be a finite length >= 0; kept the previous value");
    return false;
}

}  // namespace

Collider::Collider(ColliderShape shape) : shape_(shape) {}

// The world links its colliders by raw pointer, so one destroyed while still registered has to
// take itself out.
Collider::~Collider() {
    if (world_) world_->removeCollider(this);
}

void Collider::onEnable() { PhysicsWorld::get().addCollider(this); }

void Collider::onDisable() {
    if (world_) world_->removeCollider(this);
}

// Setting the same value again must not end pairs. The drop comes before the flag changes, so exit
// handlers called straight from it still see a trigger.
void Collider::setTrigger(bool trigger) {
    if (trigger_ == trigger) return;
    // Pairs seen as a trigger end here; as a solid it starts afresh.
    if (world_) world_->dropPairsOf(this, true);
    trigger_ = trigger;
    changed();
}

void Collider::setCenter(const glm::vec3& local) {
    if (!finite(local)) {
        Log::error("collider on " + gameObject()->name() +
                   ": centre must be finite; kept the previous value");
        return;
    }
    center_ = local;
    changed();
}

// While dirty_ is set, attachedRigidbody() asks the world instead of using attached_, which may
// name the wrong body until the collider is placed again.
void Collider::changed() {
    dirty_ = true;
    if (world_) world_->markColliderDirty(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!world_) return nullptr;
    if (!placed_ || dirty_) return world_->liveBodyFor(this);
    return attached_.get();
}

SurfaceKind Collider::surfaceAt(const glm::vec3&) const { return surface; }

// All or nothing: one bad component keeps the whole previous size.
void BoxCollider::setSize(const glm::vec3& size) {
    if (!validLength(size.x, *this, "size") || !validLength(size.y, *this, "size") ||
        !validLength(size.z, *this, "size"))
        return;
    size_ = size;
    changed();
}

// Each axis scales on its own: size (2, 1, 4) at scale (1, 2, 0.5) gives edges of 2 and half
// extents of 1.
std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const glm::vec3& scale) const {
    // Bullet keeps its margin inside the half extents and shrinks it for small boxes.
    glm::vec3 half = glm::max(size_ * scale, glm::vec3(kMinSize)) * 0.5f;
    return std::make_unique<btBoxShape>(toBt(half));
}

void SphereCollider::setRadius(float radius) {
    if (!validLength(radius, *this, "radius")) return;
    radius_ = radius;
    changed();
}

// A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) becomes 1.5.
std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const glm::vec3& scale) const {
    float s = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(std::max(radius_ * s, kMinSize));
}

void CapsuleCollider::setRadius(float radius) {
    if (!validLength(radius, *this, "radius")) return;
    radius_ = radius;
    changed();
}

void CapsuleCollider::setHeight(float height) {
    if (!validLength(height, *this, "height")) return;
    height_ = height;
    changed();
}

// makeShape() indexes the scale vector with this value, so it must stay within 0 to 2.
void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::error("collider on " + gameObject()->name() + ": capsule direction must be 0, 1 or 2; kept " +
                   std::to_string(direction_));
        return;
    }
    direction_ = axis;
    changed();
}

// Bullet wants the cylinder's length without the caps. Radius 0.5 and height 2 along Y at scale
// (1, 2, 3) give r = 1.5 and a cylinder of 4 - 3 = 1. A height below two radii leaves a cylinder
// of 0, a plain sphere.
std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const glm::vec3& scale) const {
    float along = scale[direction_];
    float across = std::max(scale[(direction_ + 1) % 3], scale[(direction_ + 2) % 3]);
    float r = std::max(radius_ * across, kMinSize);
    float cylinder = std::max(height_ * along - 2.0f * r, 0.0f);
    switch (direction_) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

// Only settings are copied; the world state of `to` stays its own. Enabling comes last, once the
// rest is in place.
void Collider::copySettingsTo(Collider& to) const {
    to.setTrigger(trigger_);
    to.setCenter(center_);
    to.surface = surface;
    to.setEnabled(enabled());
}

std::unique_ptr<Component> BoxCollider::clone() const {
    auto c = std::make_unique<BoxCollider>();
    c->setSize(size_);
    copySettingsTo(*c);
    return c;
}

std::unique_ptr<Component> SphereCollider::clone() const {
    auto c = std::make_unique<SphereCollider>();
    c->setRadius(radius_);
    copySettingsTo(*c);
    return c;
}

std::unique_ptr<Component> CapsuleCollider::clone() const {
    auto c = std::make_unique<CapsuleCollider>();
    c->setRadius(radius_);
    c->setHeight(height_);
    c->setDirection(direction_);
    copySettingsTo(*c);
    return c;
}

}  // namespace br
