// Line renderers: the point list and the ribbon the window draws from it.
#include "platform/render/line_renderer.h"

#include <gtest/gtest.h>

#include "support/world.h"

namespace br {
namespace {

class Lines : public test::World {};

TEST_F(Lines, PointsGrowShrinkAndIgnoreIndicesOutsideTheLine) {
    auto* line = GameObject::create("Line")->addComponent<LineRenderer>();
    line->setPositionCount(3);
    line->setPosition(1, {1, 2, 3});
    line->setPosition(3, {9, 9, 9});
    line->setPosition(-1, {9, 9, 9});
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->getPosition(1), glm::vec3(1, 2, 3));
    EXPECT_EQ(line->getPosition(2), glm::vec3(0.0f));
    EXPECT_EQ(line->getPosition(7), glm::vec3(0.0f));
    line->setPositionCount(-4);
    EXPECT_EQ(line->positionCount(), 0);
    line->setPositions({{0, 0, 0}, {0, 0, 5}});
    EXPECT_EQ(line->positionCount(), 2);
}

TEST_F(Lines, TheRibbonHasTheWidthOnTheGroundOrFacingTheEye) {
    GameObject* g = GameObject::create("Line");
    auto* line = g->addComponent<LineRenderer>();
    line->width = 2.0f;
    line->alignment = LineRenderer::Alignment::Ground;
    // A bend, with a repeated point that must not break it.
    line->setPositions({{0, 1, 0}, {0, 1, 10}, {0, 1, 10}, {10, 1, 10}});
    std::vector<glm::vec3> tris = line->ribbon({0, 50, -20});
    ASSERT_EQ(tris.size(), 12u) << "two triangles per leg";
    for (const glm::vec3& p : tris) EXPECT_FLOAT_EQ(p.y, 1.0f) << "a ground ribbon lies flat";
    // At the start the edges are a width apart, across the leg.
    EXPECT_NEAR(glm::distance(tris[0], tris[1]), 2.0f, 1e-4f);
    EXPECT_NEAR(std::abs(tris[0].x - tris[1].x), 2.0f, 1e-4f);

    // Facing the eye: the edges at a point are across both the leg and the way to the eye.
    line->alignment = LineRenderer::Alignment::View;
    line->setPositions({{0, 0, 0}, {0, 0, 10}});
    const glm::vec3 eye{0, 0, -30};
    tris = line->ribbon(eye);
    ASSERT_EQ(tris.size(), 6u);
    const glm::vec3 across = tris[1] - tris[0];
    EXPECT_NEAR(glm::length(across), 2.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(across, glm::vec3(0, 0, 1)), 0.0f, 1e-4f);

    // In the object's space the object's place moves it; nothing is drawn below two points or width 0.
    line->useWorldSpace = false;
    g->transform().setPosition({5, 0, 0});
    EXPECT_EQ(line->worldPositions()[1], glm::vec3(5, 0, 10));
    line->width = 0.0f;
    EXPECT_TRUE(line->ribbon(eye).empty());
    line->width = 1.0f;
    line->setPositionCount(1);
    EXPECT_TRUE(line->ribbon(eye).empty());
}

}  // namespace
}  // namespace br
