// Transform edge cases.
#include <gtest/gtest.h>

#include <cmath>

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

    child->transform().setPosition({4, 5, 6});
    other->setParent(parent);  // keeps its world pose

    parent->transform().setLocalScale(glm::vec3(1.0f));
    EXPECT_TRUE(finite(child->transform().localPosition()));
    EXPECT_TRUE(finite(other->transform().localPosition()));
    EXPECT_TRUE(finite(other->transform().position()));
}

}  // namespace
}  // namespace br
