#pragma once
// What the automation driver reports about scene objects: readable component type names, the state of
// one object (transform, widgets) and the whole tree.

#include <nlohmann/json.hpp>
#include <string>

namespace br {

class Component;
class GameObject;

/// The component's dynamic type without namespace qualifiers, e.g. "Button" or "LoadingScreen".
std::string componentTypeName(const Component& component);

/// A float as the shortest decimal that reads back as the same float (0.1f reports as 0.1, not
/// 0.10000000149011612); non-finite values become null.
nlohmann::ordered_json tidy(float value);

/// The fields of a "find" answer for an object: name, path, tag, active flags, components, world
/// position, Euler angles (degrees) and forward direction, and where the object has them: text, color, fill
/// and interactable (widgets), rect (its screen rect in pixels from the bottom left, [x0, y0, x1, y1]),
/// points (a line's world points), speed (km/h forward, negative backing up) and gear (a car).
nlohmann::ordered_json describeObject(const GameObject& object);

/// Every loaded object in hierarchy order: path and active flags.
nlohmann::ordered_json objectTree();

}  // namespace br
