// The on-screen driving controls: built at the size and opacity the player set, each an outlined shape
// with an icon, none overlapping another at any allowed size.
#include "scenes/touch_controls.h"

#include <gtest/gtest.h>

#include "platform/ui/icons.h"
#include "platform/ui/touch_settings.h"
#include "platform/ui/widgets.h"
#include "scenes/ui_helpers.h"
#include "support/world.h"

namespace br {
namespace {

// Builds the touch controls at the smallest, default and largest size and checks their layout,
// opacity, outlines and icons. Size and opacity are set before each build, and every set is
// destroyed before the next, so lookups by name find the current one.
class TouchControls : public test::World {};

TEST_F(TouchControls, FollowTheSizeAndOpacitySettingsAndNeverOverlap) {
    const char* names[] = {"gasButton", "brakeButton", "handbrakeButton", "hornBtn"};
    glm::vec2 normal{0.0f};
    // The order matters: the default size must come before the largest, since its gas pedal width
    // is stored in normal for the comparison.
    for (float size : {touch::kSizeMin, touch::kSizeDefault, touch::kSizeMax}) {
        SCOPED_TRACE(size);
        touch::setSize(size);
        touch::setOpacity(0.5f);
        GameObject* controls = ui::fullWidget("CarControls", nullptr);
        ASSERT_NE(buildTouchControls(controls, nullptr, true).horn, nullptr);
        EXPECT_FLOAT_EQ(controls->getComponent<RectLayout>()->alpha, 0.5f);
        for (const std::string& p : ui::layoutProblems(controls)) ADD_FAILURE() << p;
        for (const char* name : names) {
            GameObject* g = find(name);
            ASSERT_NE(g, nullptr) << name;
            EXPECT_GT(g->getComponent<Image>()->outline, 0.0f) << name;
            EXPECT_GT(g->getComponent<Image>()->color.a, 0.0f) << name;  // a press on it must land
            Image* icon = g->children().front()->getComponent<Image>();
            EXPECT_NE(iconByName(icon->sprite), nullptr) << name;
        }
        const glm::vec2 gas = find("gasButton")->getComponent<RectLayout>()->size;
        if (size == touch::kSizeDefault) normal = gas;
        if (size == touch::kSizeMax) {
            EXPECT_GT(gas.x, normal.x);
        }
        destroy(controls);
        // Runs a frame after destroy() so the old controls are gone; a leftover hornBtn would also
        // spoil the last check.
        frames(1);
    }
    GameObject* noHorn = ui::fullWidget("MobileControls", nullptr);
    // Without the third argument no horn is built, and the returned pointer is null.
    EXPECT_EQ(buildTouchControls(noHorn, nullptr).horn, nullptr);
    EXPECT_EQ(find("hornBtn"), nullptr);
}

}  // namespace
}  // namespace br
