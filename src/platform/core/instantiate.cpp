#include "platform/core/instantiate.h"

#include <typeinfo>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace br {
namespace {

// Builds the copy inactive, so that no hook runs before every component and child is in place.
GameObject* copyTree(const GameObject& original, GameObject* parent) {
    GameObject* copy = GameObject::create(original.name(), parent);
    copy->setActive(false);
    copy->setTag(original.tag());
    const Transform& from = original.transform();
    copy->transform().setLocalPosition(from.localPosition());
    copy->transform().setLocalRotation(from.localRotation());
    copy->transform().setLocalScale(from.localScale());
    for (const auto& c : original.components()) {
        std::unique_ptr<Component> clone = c->clone();
        if (!clone) {
            const Component& uncopied = *c;
            Log::warning(std::string("instantiate: a component of '") + original.path() + "' (" +
                         typeid(uncopied).name() + ") cannot be copied; the copy goes without it");
            continue;
        }
        clone->setHookMask(c->hookMask());
        copy->addComponentInstance(std::move(clone));
    }
    for (const auto& child : original.children()) {
        GameObject* ch = copyTree(*child, copy);
        ch->setActive(child->activeSelf());
    }
    return copy;
}

}  // namespace

GameObject* instantiate(const GameObject& original, GameObject* parent) {
    GameObject* copy = copyTree(original, parent);
    copy->setActive(original.activeSelf());
    return copy;
}

GameObject* instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent) {
    GameObject* copy = copyTree(original, parent);
    copy->transform().setPositionAndRotation(position, rotation);
    copy->setActive(original.activeSelf());
    return copy;
}

}  // namespace br
