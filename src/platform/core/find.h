#pragma once
// Finding objects and components across the loaded scenes (the active scene first, then the persistent
// set), in hierarchy order.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

namespace br {

/// Calls `f` for every loaded object (inactive ones too), depth first in hierarchy order.
void forEachObject(const std::function<void(GameObject*)>& f);

/// First object named `name`, inactive ones included.
GameObject* findAnyByName(std::string_view name);
/// The object at a slash-joined path of names from a root, inactive ones included.
GameObject* findAnyByPath(std::string_view path);

/// First component of type T on an object that is active in the hierarchy.
template <class T>
T* findObjectOfType() {
    for (GameObject* root : Runtime::current().scenes().allRoots())
        if (T* t = root->getComponentInChildren<T>(false)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> findObjectsOfType() {
    std::vector<T*> out;
    for (GameObject* root : Runtime::current().scenes().allRoots()) {
        auto part = root->getComponentsInChildren<T>(false);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

}  // namespace br
