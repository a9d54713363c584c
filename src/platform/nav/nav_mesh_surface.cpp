/*
 * Turns the solid things standing in the loaded scenes into one NavGeometry and keeps the NavMesh
 * built from it. Gathering goes through worlds with their props, then colliders, then water, and
 * skips whatever is inactive. Baking runs from start() or from the first path request, whichever
 * comes first, and both look at the same tried_ flag. Path requests are static: they find the
 * current surface, bake it if it has not been tried, and pass the query to its mesh.
 */
#include "platform/nav/nav_mesh_surface.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/world/props.h"
#include "platform/world/water.h"
#include "platform/world/world.h"

namespace br {
namespace {

// Works on absolute values, so a mirrored scale such as (-2, 1, 1) gives 2 and a radius multiplied
// by it stays positive.
float largest(const glm::vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

void addProps(NavGeometry& g, const World& world) {
    const EnvironmentKind env = world.desc().environment;
    for (const PropInstance& p : world.props()) {
        const PropShape& shape = propShape(p.kind, env);
        if (shape.decorative()) continue;
        const glm::mat4 m = p.matrix();
        const glm::vec3 c = glm::vec3(m * glm::vec4(shape.bodyCenter, 1.0f));
        switch (shape.body) {
            case PropBody::Box:
                g.addBox(glm::translate(m, shape.bodyCenter), shape.bodySize);
                break;
            case PropBody::Capsule: {
                // The prism takes world measures, so the scale is applied by hand here, while the
                // box gets it through the matrix. With bodySize (0.5, 4) and scale 2, r is 1 and
                // the prism reaches 4 below and above c.y.
                const float r = shape.bodySize.x * p.scale, half = 0.5f * shape.bodySize.y * p.scale;
                g.addPrism(c, r, c.y - half, c.y + half);
                break;
            }
            case PropBody::Sphere: {
                const float r = shape.bodySize.x * p.scale;
                g.addPrism(c, r, c.y - r, c.y + r);
                break;
            }
            case PropBody::None:
                break;
        }
    }
}

void addCollider(NavGeometry& g, const Collider& c) {
    const Transform& t = c.transform();
    const glm::mat4 m = glm::translate(t.localToWorldMatrix(), c.center());
    const glm::vec3 at = glm::vec3(m[3]);
    // One factor serves radius and height, taken from the longest axis: a sphere of radius 0.5
    // under scale (1, 2, 1) gets radius 1.
    const float scale = largest(t.lossyScale());
    switch (c.shape()) {
        case ColliderShape::Box:
            g.addBox(m, static_cast<const BoxCollider&>(c).size());
            break;
        case ColliderShape::Sphere: {
            const float r = static_cast<const SphereCollider&>(c).radius() * scale;
            g.addPrism(at, r, at.y - r, at.y + r);
            break;
        }
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const float r = cap.radius() * scale, h = cap.height() * scale;
            if (cap.direction() == 1) {
                g.addPrism(at, r, at.y - 0.5f * h, at.y + 0.5f * h);
            } else {
                // Lying down: the box around it.
                glm::vec3 size{2.0f * r};
                size[cap.direction()] = h;
                // Built from position and rotation only, because r and h already carry the scale
                // and m would apply it twice. Radius 0.5, height 3 along axis 2 gives a box of (1,
                // 1, 3).
                const glm::mat4 turned = glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(t.rotation());
                g.addBox(turned, size);
            }
            break;
        }
        case ColliderShape::Heightfield:
        case ColliderShape::Compound:
            break;  // a world's terrain and props, taken from the world itself
    }
}

}  // namespace

NavGeometry gatherSceneGeometry(float freeMaxSlope) {
    NavGeometry g;
    for (World* w : findObjectsOfType<World>()) {
        if (!w->isActiveAndEnabled()) continue;
        g.addHeightfield(w->terrain(), 1, freeMaxSlope);
        addProps(g, *w);
    }
    for (Collider* c : findObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
        if (c->gameObject()->getComponentInParent<Rigidbody>()) continue;
        addCollider(g, *c);
    }
    for (WaterVolume* w : findObjectsOfType<WaterVolume>()) {
        if (!w->isActiveAndEnabled()) continue;
        const std::vector<glm::vec3> t = w->surfaceTriangles();
        // Adding 2 to i, rather than subtracting from the unsigned size, keeps an empty list from
        // wrapping around; leftover points short of a triangle are dropped.
        for (size_t i = 0; i + 2 < t.size(); i += 3) g.addTriangle(t[i], t[i + 1], t[i + 2], false);
    }
    return g;
}

void NavMeshSurface::start() {
    if (bakeOnStart && !tried_) bake();
}

bool NavMeshSurface::bake() {
    // Set before the build, so a failed bake counts too and path requests do not gather the scene
    // again on each call.
    tried_ = true;
    std::string error;
    std::unique_ptr<NavMesh> built =
        NavMesh::build(gatherSceneGeometry(freeGroundMaxSlope), settings, &error);
    // Replaces the old mesh even when the build failed, which leaves mesh_ null.
    mesh_ = std::move(built);
    if (!mesh_) {
        Log::error(error + "; routes are not shown in this scene");
        return false;
    }
    Log::info("navigation mesh: " + std::to_string(mesh_->tileCount()) + " tiles, " +
              std::to_string(mesh_->polygonCount()) + " polygons");
    return true;
}

NavMeshSurface* NavMeshSurface::current() {
    for (NavMeshSurface* s : findObjectsOfType<NavMeshSurface>())
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

bool NavMeshSurface::calculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path,
                                   bool everyCrossing) {
    NavMeshSurface* s = current();
    if (s && !s->tried_) s->bake();
    if (!s || !s->mesh_) {
        // A reused path would otherwise still show the corners of its last query.
        path.clear();
        return false;
    }
    return s->mesh_->calculatePath(from, to, path, everyCrossing);
}

}  // namespace br
