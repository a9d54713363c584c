// The slider widget: its value stays in range, listeners hear changes only, and a drag acts only as a
// player could make one.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/world.h"

namespace br {
namespace {

class Sliders : public test::World {
  protected:
    Slider* make(float lo, float hi) {
        auto* s = GameObject::create("Slider")->addComponent<Slider>();
        s->minValue = lo;
        s->maxValue = hi;
        s->addListener([this](float v) { heard.push_back(v); });
        return s;
    }
    std::vector<float> heard;
};

TEST_F(Sliders, ValueIsClampedToTheRangeAndSnappedWhenWhole) {
    struct Case {
        float lo, hi;
        bool whole;
        float set, expect, normalized;
    };
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f, 0.25f}, {0, 1, false, 2.0f, 1.0f, 1.0f}, {0, 1, false, -3.0f, 0.0f, 0.0f},
        {0, 1, false, NAN, 0.0f, 0.0f},     {10, 20, false, 15, 15, 0.5f},   {0, 10, true, 3.6f, 4.0f, 0.4f},
        {5, 5, false, 9, 5, 0.0f},  // empty range: always its one value
        {3, 1, false, 2, 3, 0.0f},  // reversed range reads as empty at its minimum
    };
    for (const Case& c : cases) {
        Slider* s = make(c.lo, c.hi);
        s->wholeNumbers = c.whole;
        s->setValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expect) << c.lo << ".." << c.hi << " set " << c.set;
        EXPECT_FLOAT_EQ(s->normalizedValue(), c.normalized) << c.lo << ".." << c.hi << " set " << c.set;
    }
}

TEST_F(Sliders, ListenersHearChangesOnlyAndNotTheSilentSet) {
    Slider* s = make(0, 1);
    s->setValue(0.5f);
    s->setValue(0.5f);  // no change
    s->setValue(3.0f);  // clamped to 1: a change
    s->setValue(1.5f);  // clamped to 1 again: none
    s->setValueWithoutNotify(0.2f);
    EXPECT_FLOAT_EQ(s->value(), 0.2f);
    s->setNormalizedValue(0.75f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f, 0.75f}));
}

TEST_F(Sliders, DragWorksOnlyAsAPlayerCould) {
    Slider* s = make(0, 2);
    EXPECT_TRUE(s->drag(0.5f));
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    EXPECT_TRUE(s->drag(7.0f));  // past the end of the track: the end
    EXPECT_FLOAT_EQ(s->value(), 2.0f);

    s->interactable = false;
    EXPECT_FALSE(s->drag(0.0f));
    s->interactable = true;
    s->setEnabled(false);
    EXPECT_FALSE(s->drag(0.0f));
    s->setEnabled(true);
    s->gameObject()->setActive(false);
    EXPECT_FALSE(s->drag(0.0f));
    EXPECT_FLOAT_EQ(s->value(), 2.0f);
    EXPECT_EQ(heard, (std::vector<float>{1.0f, 2.0f}));
}

}  // namespace
}  // namespace br
