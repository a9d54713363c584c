#include "platform/world/water.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/world/spline.h"

namespace br {
namespace {

// A part of a body's volume: a box with its centre, its vertical half-height and its volume.
struct Cell {
    glm::vec3 center;
    float halfHeight;
    float volume;
};

// Splits a box (world centre, rotation, full edges) into 2 x 2 x 2 cells, so a tilted body is held up
// more on its deeper side and rights itself.
void splitBox(const glm::vec3& center, const glm::quat& q, const glm::vec3& size, std::vector<Cell>& out) {
    const glm::vec3 half = 0.25f * size;  // half edges of a cell
    const glm::mat3 r = glm::mat3_cast(q);
    const float halfHeight =
        std::abs(r[0].y) * half.x + std::abs(r[1].y) * half.y + std::abs(r[2].y) * half.z;
    const float volume = size.x * size.y * size.z / 8.0f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        out.push_back({center + r * (sign * half), halfHeight, volume});
    }
}

// The volume of a body's solid colliders as cells; spheres and capsules as boxes of the same volume.
std::vector<Cell> cellsOf(Rigidbody& body) {
    std::vector<Cell> cells;
    for (Collider* c : body.gameObject()->getComponentsInChildren<Collider>(false)) {
        if (c->isTrigger() || !c->isActiveAndEnabled() || c->attachedRigidbody() != &body) continue;
        const Transform& t = c->transform();
        const glm::vec3 scale = glm::abs(t.lossyScale());
        const glm::vec3 center = t.transformPoint(c->center());
        const glm::quat q = t.rotation();
        switch (c->shape()) {
            case ColliderShape::Box:
                splitBox(center, q, static_cast<BoxCollider*>(c)->size() * scale, cells);
                break;
            case ColliderShape::Sphere: {
                const float r =
                    static_cast<SphereCollider*>(c)->radius() * std::max({scale.x, scale.y, scale.z});
                splitBox(center, q, glm::vec3(r * std::cbrt(4.18879f)), cells);
                break;
            }
            case ColliderShape::Capsule: {
                auto* cap = static_cast<CapsuleCollider*>(c);
                const float r = cap->radius() * std::max({scale.x, scale.y, scale.z});
                const float h = std::max(cap->height() * scale[cap->direction()], 2.0f * r);
                // A cylinder with the caps folded in: the same volume as a box of side r * sqrt(pi).
                glm::vec3 size(r * 1.7725f);
                size[cap->direction()] = h - 2.0f * r + 4.0f / 3.0f * r;
                splitBox(center, q, size, cells);
                break;
            }
            case ColliderShape::Heightfield:
            case ColliderShape::Compound:
                break;
        }
    }
    return cells;
}

}  // namespace

float Buoyancy::shareFor(float mass, float volume, float density) {
    if (!(mass > 0.0f) || !(volume > 0.0f) || !(density > 0.0f)) return 1.0f;
    return std::min(1.0f, mass / density / volume);
}

bool WaterVolume::covers(glm::vec2 xz) const {
    if (shape == WaterShape::Lake) return glm::distance(xz, center) <= radius;
    return line.size() >= 2 && distanceToPolyline(line, xz) <= halfWidth;
}

bool WaterVolume::holds(const Rigidbody* body) const {
    return std::any_of(inside_.begin(), inside_.end(), [&](const Inside& i) { return i.body.get() == body; });
}

float WaterVolume::submergedVolume(const Rigidbody* body) const {
    for (const Inside& i : inside_)
        if (i.body.get() == body) return i.volume;
    return 0.0f;
}

void WaterVolume::fixedUpdate() {
    const glm::vec3 gravity = PhysicsWorld::get().gravity();
    const float g = glm::length(gravity);
    const glm::vec3 up = g > 0.0f ? -gravity / g : glm::vec3(0.0f, 1.0f, 0.0f);
    std::vector<Inside> now;
    for (Rigidbody* body : PhysicsWorld::get().bodies()) {
        if (!body->isActiveAndEnabled() || body->isKinematic()) continue;
        const glm::vec3 p = body->transform().position();
        // Far from the water on the map or above the surface by more than a big vehicle: skip the cells.
        if (p.y - level > 30.0f) continue;
        if (shape == WaterShape::Lake
                ? glm::distance(glm::vec2(p.x, p.z), center) > radius + 20.0f
                : !covers({p.x, p.z}) && distanceToPolyline(line, {p.x, p.z}) > halfWidth + 20.0f)
            continue;
        std::vector<Cell> cells = cellsOf(*body);
        if (const Buoyancy* b = body->getComponent<Buoyancy>()) {
            const float share =
                std::isfinite(b->displacement) ? std::clamp(b->displacement, 0.0f, 1.0f) : 1.0f;
            for (Cell& c : cells) c.volume *= share;
        }
        float submerged = 0.0f;
        for (const Cell& c : cells) {
            if (!covers({c.center.x, c.center.z})) continue;
            const float bottom = c.center.y - c.halfHeight;
            const float share = c.halfHeight > 0.0f
                                    ? std::clamp((level - bottom) / (2.0f * c.halfHeight), 0.0f, 1.0f)
                                    : (c.center.y < level ? 1.0f : 0.0f);
            if (share <= 0.0f) continue;
            const float volume = share * c.volume;
            submerged += volume;
            // Held up by the weight of the water pushed aside, at the wet part's centre.
            const glm::vec3 at = c.center - up * ((1.0f - share) * c.halfHeight);
            body->addForceAtPosition(up * (density * g * volume), at);
            // Drag by the mass of the water pushed aside, so a floating body settles alike whatever it
            // weighs, and a sinking one falls no faster than water lets it.
            if (drag > 0.0f)
                body->addForceAtPosition(-body->pointVelocity(at) * (drag * density * volume), at);
        }
        if (submerged > 0.0f) now.push_back({Handle<Rigidbody>(body), submerged});
    }
    // Leaving first, so a body that went from one side to another reads as left, then entered.
    const std::vector<Inside> before = std::move(inside_);
    inside_ = now;
    for (const Inside& b : before) {
        Rigidbody* body = b.body.get();
        if (body && !holds(body)) left.raise(body);
    }
    for (const Inside& n : now) {
        Rigidbody* body = n.body.get();
        const bool was =
            std::any_of(before.begin(), before.end(), [&](const Inside& b) { return b.body.get() == body; });
        if (body && !was) entered.raise(body);
    }
}

void WaterVolume::onDisable() { inside_.clear(); }

std::vector<glm::vec3> WaterVolume::surfaceTriangles() const {
    std::vector<glm::vec3> out;
    constexpr float kPast = 2.0f;  // under the bank
    if (shape == WaterShape::Lake) {
        constexpr int kSegments = 64;
        const float r = radius + kPast;
        for (int i = 0; i < kSegments; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / kSegments;
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
            out.push_back({center.x, level, center.y});
            out.push_back({center.x + r * std::cos(a0), level, center.y + r * std::sin(a0)});
            out.push_back({center.x + r * std::cos(a1), level, center.y + r * std::sin(a1)});
        }
        return out;
    }
    const float w = halfWidth + kPast;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::vec2 a = line[i], b = line[i + 1];
        const glm::vec2 d = b - a;
        const float len = glm::length(d);
        if (len <= 0.0f) continue;
        const glm::vec2 side = glm::vec2(-d.y, d.x) / len * w;
        // Each piece reaches a little past its ends so bends leave no gaps.
        const glm::vec2 ext = d / len * (0.5f * w);
        const glm::vec2 a0 = a - ext - side, a1 = a - ext + side, b0 = b + ext - side, b1 = b + ext + side;
        for (glm::vec2 p : {a0, b0, b1, a0, b1, a1}) out.push_back({p.x, level, p.y});
    }
    return out;
}

}  // namespace br
