/*
 * Casts parallel rays from around the focus through PhysicsWorld::raycast, all shortening one
 * shared free distance; that distance less the radius, clamped, is how far out the camera stands.
 */
#include "platform/physics/view_clearance.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace br {

glm::vec3 clearView(const glm::vec3& focus, const glm::vec3& wanted, float radius, const Rigidbody* ignore,
                    float closest) {
    const glm::vec3 way = wanted - focus;
    const float length = glm::length(way);
    // The negated test also catches a NaN radius; a near-zero way has no usable direction.
    if (!std::isfinite(length) || length < 1e-3f || !(radius >= 0.0f)) return wanted;
    const glm::vec3 dir = way / length;
    // Two directions across the way, for the rays round the centre one.
    const glm::vec3 side = std::abs(dir.y) < 0.95f
                               ? glm::normalize(glm::cross(dir, glm::vec3(0.0f, 1.0f, 0.0f)))
                               : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up = glm::cross(side, dir);
    const glm::vec3 offsets[] = {glm::vec3(0.0f), side * radius, -side * radius, up * radius, -up * radius};
    PhysicsWorld& world = PhysicsWorld::get();
    float free = length + radius;
    for (const glm::vec3& o : offsets) {
        // Loose bodies (a load, a cone, a trailer) do not block the view: look on past them.
        float from = 0.0f;
        for (int tries = 0; tries < 4 && from < free; ++tries) {
            RaycastHit hit;
            if (!world.raycast(focus + o + dir * from, dir, length + radius - from, hit, TriggerQuery::Ignore,
                               ignore))
                break;
            if (const Rigidbody* body = hit.rigidbody(); body && !body->isKinematic()) {
                // Hit distances count from the restart point, so they are summed; 5 cm more starts
                // the next ray past the surface just hit.
                from += hit.distance + 0.05f;
                continue;
            }
            free = std::min(free, from + hit.distance);
            break;
        }
    }
    // With radius 0.3, a wall at 3 m gives 2.7 m. Capping the minimum at length keeps std::clamp's
    // bounds in order.
    const float reach = std::clamp(free - radius, std::min(closest, length), length);
    return focus + dir * reach;
}

}  // namespace br
