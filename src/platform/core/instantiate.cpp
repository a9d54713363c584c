#include "platform/core/instantiate.h"

#include <typeinfo>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace br {
namespace {

/// One copy being made: what each original object of the tree became, and the handles copied into the
/// copies' components.
struct Copying {
    std::unordered_map<uint64_t, Object*> copies;
    detail::HandleCopyLog log;
};

// Builds the copy inactive, so that no hook runs before every component and child is in place.
GameObject* copyTree(const GameObject& original, GameObject* parent, Copying& k) {
    GameObject* copy = GameObject::create(original.name(), parent);
    k.copies[original.serial()] = copy;
    copy->setActive(false);
    copy->setTag(original.tag());
    const Transform& from = original.transform();
    copy->transform().setLocalPosition(from.localPosition());
    copy->transform().setLocalRotation(from.localRotation());
    copy->transform().setLocalScale(from.localScale());
    for (const auto& c : original.components()) {
        k.log.noting = true;
        std::unique_ptr<Component> clone = c->clone();
        k.log.noting = false;
        if (!clone) {
            const Component& uncopied = *c;
            Log::warning(std::string("instantiate: a component of '") + original.path() + "' (" +
                         typeid(uncopied).name() + ") cannot be copied; the copy goes without it");
            continue;
        }
        clone->setHookMask(c->hookMask());
        k.copies[c->serial()] = clone.get();
        copy->addComponentInstance(std::move(clone));
    }
    for (const auto& child : original.children()) {
        GameObject* ch = copyTree(*child, copy, k);
        ch->setActive(child->activeSelf());
    }
    return copy;
}

/// Copies the tree, then turns every copied handle that points into the original tree to the copy's
/// own object (a handle to something outside the tree keeps its target).
GameObject* copyWithHandles(const GameObject& original, GameObject* parent) {
    Copying k;
    detail::HandleCopyLog* outer = detail::handleCopyLog;
    detail::handleCopyLog = &k.log;
    GameObject* copy = copyTree(original, parent, k);
    for (detail::HandleIds* h : k.log.handles) {
        auto it = k.copies.find(h->serial);
        if (it == k.copies.end()) continue;
        h->slot = it->second->slot();
        h->serial = it->second->serial();
    }
    detail::handleCopyLog = outer;
    return copy;
}

}  // namespace

GameObject* instantiate(const GameObject& original, GameObject* parent) {
    GameObject* copy = copyWithHandles(original, parent);
    copy->setActive(original.activeSelf());
    return copy;
}

GameObject* instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent) {
    GameObject* copy = copyWithHandles(original, parent);
    copy->transform().setPositionAndRotation(position, rotation);
    copy->setActive(original.activeSelf());
    return copy;
}

}  // namespace br
