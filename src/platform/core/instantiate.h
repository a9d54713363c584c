#pragma once
// Copying an object from a template: a new object with the template's name, tag, active flag, local
// pose and scale, a copy of every component that can be copied (Component::clone) and a copy of every
// child, all the way down. Fields of the copied components are copied as they are, except handles: a
// handle to an object or component inside the copied tree is turned to the copy's own one (a crate's
// handle to its lid points at the copy's lid), a handle to anything outside keeps its target. Components
// that cannot be copied are left out with a warning (and handles to them keep pointing at the original).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace br {

class GameObject;

/// Copies `original` under `parent` (the root of the scene being built, or of the active scene, when
/// null), keeping its local pose. The copy is owned like any created object.
GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
/// Copies `original` and puts the copy at a world position and rotation.
GameObject* instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);

}  // namespace br
