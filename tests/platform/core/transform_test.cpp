// Transform edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "support/world.h"

namespace br {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class Transforms : public test::World {};

TEST_F(Transforms, PlacingAChildUnderAParentScaledToZeroKeepsItsPoseFinite) {
    auto* parent = GameObject::create("parent");
    auto* child = GameObject::create("child", parent);
    auto* other = GameObject::create("other");
    other->transform().setPosition({1, 2, 3});
    parent->transform().setLocalScale(glm::vec3(0.0f));  // hidden by shrinking, as pop-up animations do

    // A world position becomes a local one through the inverse of the parent's transform. A scale
    // of zero has no inverse, and dividing by it would give infinity or NaN.
    child->transform().setPosition({4, 5, 6});
    other->setParent(parent);  // keeps its world pose

    // Growing the parent again would not repair a broken local position stored while it was
    // shrunk.
    parent->transform().setLocalScale(glm::vec3(1.0f));
    EXPECT_TRUE(finite(child->transform().localPosition()));
    EXPECT_TRUE(finite(other->transform().localPosition()));
    EXPECT_TRUE(finite(other->transform().position()));
}

// The world pose as the parent chain gives it, computed afresh.
glm::mat4 chain(const Transform& t) {
    // Read from right to left: a point is scaled first, then turned, then moved.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                      glm::scale(glm::mat4(1.0f), t.localScale());
    // Goes up to the root, so for a under nothing, b under a and c under b it yields A * B * C.
    return t.parent() ? chain(*t.parent()) * local : local;
}

TEST_F(Transforms, ACachedWorldPoseFollowsEveryWriteAboveIt) {
    auto* a = GameObject::create("a");
    auto* b = GameObject::create("b", a);
    auto* c = GameObject::create("c", b);
    auto* d = GameObject::create("d");
    c->transform().setLocalPosition({1, 2, 3});
    const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0)));
    // The writes run in this order on the same objects and build on each other: moving d reaches c
    // only because the entry before has put b under it.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"grandparent position",
         [&] {
             a->transform().setPosition({4, -1, 2});
         }},
        {"grandparent rotation", [&] { a->transform().setRotation(turn); }},
        {"parent local scale",
         [&] {
             b->transform().setLocalScale({2, 1, 0.5f});
         }},
        {"parent euler angles",
         [&] {
             b->transform().setLocalEulerAngles({10, 20, 30});
         }},
        {"parent rotated",
         [&] {
             b->transform().rotate({0, 45, 0});
         }},
        {"grandparent translated",
         [&] {
             a->transform().translate({0, 0, 3});
         }},
        {"parent re-parented keeping its pose", [&] { b->setParent(d); }},
        {"new grandparent moved",
         [&] {
             d->transform().setLocalPosition({-3, 0, 0});
         }},
        {"parent re-parented keeping its local pose", [&] { b->setParent(a, false); }},
        {"child moved to the root", [&] { c->setParent(nullptr, false); }},
    };
    for (const auto& [what, write] : writes) {
        (void)c->transform().position();  // cached before the write
        // If the write did not mark the cached pose of c as stale, the checks below would still
        // see the pose from before it.
        write();
        const glm::mat4 want = chain(c->transform());
        // Compared without tolerance, so the cached matrix must come from the same products in the
        // same order as chain().
        EXPECT_EQ(c->transform().localToWorldMatrix(), want) << what;
        // Null after the last write, which moves c to the root; its world position is then its
        // local one.
        const Transform* up = c->transform().parent();
        const glm::vec3 at = c->transform().localPosition();
        EXPECT_EQ(c->transform().position(), up ? glm::vec3(chain(*up) * glm::vec4(at, 1.0f)) : at) << what;
        // The fourth component of 1 makes this a point, so the translation applies as well.
        EXPECT_EQ(c->transform().transformPoint({1, 0, 0}), glm::vec3(want * glm::vec4(1, 0, 0, 1))) << what;
    }
}

}  // namespace
}  // namespace br
