#pragma once
// Keeping a camera out of things: where a camera that wants to stand at a place, looking at a point, can
// stand with a ball of room round it, clear of every solid collider between (triggers let it through).

#include <glm/glm.hpp>

namespace br {

class Rigidbody;

/// The camera's place: `wanted` when the way from `focus` to it is clear by `radius` metres, else pulled
/// in towards `focus` to just before the first fixed solid thing in the way (loose bodies, which move, are
/// looked past) (a sphere cast, approximated by five
/// rays: the centre and four round it). The colliders of `ignore` (the one being looked at, whose
/// inside the focus may be) do not count. Never nearer the focus than `closest` metres.
glm::vec3 clearView(const glm::vec3& focus, const glm::vec3& wanted, float radius,
                    const Rigidbody* ignore = nullptr, float closest = 0.3f);

}  // namespace br
