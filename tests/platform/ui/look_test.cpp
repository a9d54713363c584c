// The look of the screens: the theme and its high-contrast variant, icons by name, and interface motion
// that keeps playing while the game is paused (time scale 0).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/time.h"
#include "platform/ui/icons.h"
#include "platform/ui/motion.h"
#include "platform/ui/theme.h"
#include "platform/ui/touch_settings.h"
#include "support/world.h"

namespace br {
namespace {

// Contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
float contrast(Color a, Color b) {
    // Relative luminance: each channel is turned from its sRGB value into linear light, then
    // weighted. The weights add up to 1, so white gives 1 and black gives 0.
    auto lum = [](Color c) {
        auto ch = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * ch(c.r) + 0.7152f * ch(c.g) + 0.0722f * ch(c.b);
    };
    float la = lum(a), lb = lum(b);
    // Taking the larger over the smaller makes the argument order irrelevant, and the 0.05 keeps
    // the divisor above zero. White on black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

class Look : public test::World {};

TEST_F(Look, HighContrastSettingSwitchesTheThemeAndIsStored) {
    EXPECT_FALSE(theme().highContrast);
    // A copy, not a reference, so it still holds the standard colour after the switch.
    const Color softPanel = theme().panel;
    storeHighContrast(true);
    EXPECT_TRUE(theme().highContrast);
    EXPECT_EQ(prefs().getInt(kHighContrastKey, 0), 1);
    EXPECT_NE(theme().panel.r + theme().panel.g + theme().panel.b, softPanel.r + softPanel.g + softPanel.b);

    // A later start reads the stored choice; any non-zero value is on.
    setHighContrast(false);
    // The theme was just turned off, so finding it on afterwards shows that the stored 7 was
    // applied.
    prefs().setInt(kHighContrastKey, 7);
    applyStoredTheme();
    EXPECT_TRUE(theme().highContrast);
    prefs().setInt(kHighContrastKey, 0);
    applyStoredTheme();
    EXPECT_FALSE(theme().highContrast);
}

TEST_F(Look, HighContrastVariantReadsBetterThanTheStandardOne) {
    const Theme soft = Theme::standard(), hard = Theme::highContrastVariant();
    struct Pair {
        const char* what;
        // Pointers to members let one table entry pick the same pair of colours out of both
        // themes.
        Color Theme::*fg;
        Color Theme::*bg;
    };
    for (const Pair& p : {Pair{"text on panel", &Theme::text, &Theme::panel},
                          Pair{"text on button", &Theme::text, &Theme::button},
                          Pair{"text on accent", &Theme::text, &Theme::accent},
                          Pair{"text on chosen", &Theme::text, &Theme::chosen},
                          Pair{"muted text on panel", &Theme::textMuted, &Theme::panel},
                          Pair{"control outline on its fill", &Theme::controlOutline, &Theme::controlFill}}) {
        SCOPED_TRACE(p.what);
        EXPECT_GE(contrast(soft.*p.fg, soft.*p.bg), 3.0f);
        EXPECT_GE(contrast(hard.*p.fg, hard.*p.bg), 4.5f);
        // Catches what the fixed limits miss: a pair at 7 in the standard theme and 6 in the
        // variant passes both limits but would read worse in high contrast.
        EXPECT_GE(contrast(hard.*p.fg, hard.*p.bg), contrast(soft.*p.fg, soft.*p.bg));
    }
    EXPECT_FALSE(soft.fontFiles.empty());
}

TEST_F(Look, EveryIconOfTheSetIsFoundByNameAndStaysInItsSquare) {
    for (const char* name :
         {"coin",  "gem",     "lock", "play",   "settings",  "speaker_on", "speaker_off",
          "video", "shop",    "star", "trophy", "timer",     "fuel",       "arrow",
          "pause", "restart", "home", "horn",   "handbrake", "pedals",     "steering_wheel"}) {
        SCOPED_TRACE(name);
        const IconDrawing* icon = iconByName(name);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->name, name);
        ASSERT_FALSE(icon->shapes.empty());
        for (const IconShape& s : icon->shapes) {
            ASSERT_FALSE(s.points.empty());
            for (glm::vec2 p : s.points) {
                // The radius counts as part of the drawing: a point at 0.9 with radius 0.1 just
                // reaches the edge at 1. The small allowance is for rounding.
                EXPECT_LE(std::abs(p.x) + s.radius, 1.0f + 1e-4f);
                EXPECT_LE(std::abs(p.y) + s.radius, 1.0f + 1e-4f);
            }
        }
    }
    // Checks the other direction: a name that is listed must also be found, and must lead to the
    // drawing that carries it.
    for (std::string_view name : iconNames()) EXPECT_EQ(iconByName(name)->name, name);
    // Lookup is exact, so a capital letter or a trailing space is enough to find nothing.
    for (const char* unknown : {"", "Coin", "coin ", "no such icon"}) EXPECT_EQ(iconByName(unknown), nullptr);
}

TEST_F(Look, MotionPlaysOnUnscaledTimeWhileTheGameIsPaused) {
    // The motions show their effect in the RectLayout's alpha, scale and highlight, so each widget
    // gets one before its motion component is added.
    auto widget = [](const char* name) {
        auto* g = GameObject::create(name);
        g->addComponent<RectLayout>();
        return g;
    };
    GameObject* panel = widget("Panel");
    // Starts inactive so that activating it later, with time stopped, is what begins the opening
    // motion.
    panel->setActive(false);
    auto* open = panel->addComponent<PanelMotion>();
    GameObject* btn = widget("Btn");
    btn->addComponent<Image>();
    auto* button = btn->addComponent<Button>();
    btn->addComponent<ButtonMotion>();
    GameObject* star = widget("Star");
    star->setActive(false);
    auto* pop = star->addComponent<PopIn>();
    // About six frames at 60 a second, so after the two frames run below the star must still be
    // invisible.
    pop->delay = 0.1f;
    GameObject* table = GameObject::create("Turntable");
    table->addComponent<Turntable>()->degreesPerSecond = 30.0f;
    frames(1);

    Time::setTimeScale(0.0f);
    const double paused = Time::time();
    panel->setActive(true);
    star->setActive(true);
    ASSERT_TRUE(button->click());
    // Two frames, about 0.03 seconds, land in the middle of the motions, which is why the checks
    // that follow ask for values strictly between start and end.
    frames(2);
    auto* panelRect = panel->getComponent<RectLayout>();
    EXPECT_GT(panelRect->alpha, 0.0f);
    EXPECT_LT(panelRect->alpha, 1.0f);
    EXPECT_LT(panelRect->visualScale, 1.0f);
    EXPECT_LT(btn->getComponent<RectLayout>()->visualScale, 1.0f);
    EXPECT_GT(btn->getComponent<RectLayout>()->highlight, 0.0f);
    EXPECT_FLOAT_EQ(star->getComponent<RectLayout>()->alpha, 0.0f);  // still waiting for its turn

    // One more second is enough for the opening, the button press and the delayed star to finish.
    frames(60);
    EXPECT_FLOAT_EQ(open->progress(), 1.0f);
    EXPECT_FLOAT_EQ(panelRect->alpha, 1.0f);
    EXPECT_FLOAT_EQ(panelRect->visualScale, 1.0f);
    EXPECT_FLOAT_EQ(btn->getComponent<RectLayout>()->visualScale, 1.0f);
    EXPECT_FLOAT_EQ(btn->getComponent<RectLayout>()->highlight, 0.0f);
    EXPECT_TRUE(pop->done());
    EXPECT_NEAR(star->getComponent<RectLayout>()->visualScale, 1.0f, 1e-4f);
    // About 31 degrees in 62 frames at 30 degrees a second, although no game time passed.
    EXPECT_NEAR(std::abs(table->transform().eulerAngles().y), 31.0f, 1.0f);
    EXPECT_DOUBLE_EQ(Time::time(), paused);

    // Opening again replays the fade.
    panel->setActive(false);
    panel->setActive(true);
    // No frame runs after the activation, so the alpha must be reset by the activation itself.
    // Otherwise the panel could be drawn once at full strength before fading in.
    EXPECT_FLOAT_EQ(panelRect->alpha, 0.0f);
}

TEST_F(Look, CounterCountsUpToTheNewValueAndShowsTheFirstAtOnce) {
    auto* g = GameObject::create("Coins");
    auto* text = g->addComponent<Text>();
    auto* up = g->addComponent<CountUp>();
    frames(1);
    up->show(120);
    EXPECT_EQ(text->text(), "120");  // the balance a screen opens with shows at once
    Time::setTimeScale(0.0f);
    // Counting starts from the 120 already shown. Six frames later it must be under way, and after
    // forty more it must have arrived, all with the time scale at 0.
    up->show(620);
    frames(6);
    EXPECT_GT(up->shown(), 120);
    EXPECT_LT(up->shown(), 620);
    EXPECT_EQ(text->text(), std::to_string(up->shown()));
    frames(40);
    EXPECT_EQ(up->shown(), 620);
    EXPECT_EQ(text->text(), "620");
    // Spending counts down the same way.
    up->show(20);
    frames(40);
    EXPECT_EQ(text->text(), "20");
}

TEST_F(Look, CounterFollowsNumbersOtherCodeWritesAndRecountsOnAResultPanel) {
    auto* g = GameObject::create("Reward");
    auto* text = g->addComponent<Text>();
    text->setText("0");
    auto* up = g->addComponent<CountUp>();
    up->fromZeroOnEnable = true;
    frames(1);
    g->setActive(false);
    text->setText("500");  // the level's reward, written while the panel is still closed
    Time::setTimeScale(0.0f);
    // Activation has to put the display back to 0 at once while keeping the 500 written meanwhile
    // as the number to count to.
    g->setActive(true);
    EXPECT_EQ(text->text(), "0");
    frames(6);
    EXPECT_GT(up->shown(), 0);
    EXPECT_LT(up->shown(), 500);
    frames(40);
    EXPECT_EQ(text->text(), "500");
    text->setText("1000");  // doubled by a video
    // The text may show numbers on the way while this runs, but it has to end on exactly what the
    // other code wrote.
    frames(40);
    EXPECT_EQ(text->text(), "1000");
    text->setText("x2!");  // not a number: left as written
    frames(5);
    EXPECT_EQ(text->text(), "x2!");
}

TEST_F(Look, TouchSizeAndOpacityAreStoredClampedAndSafeToRead) {
    EXPECT_FLOAT_EQ(touch::size(), touch::kSizeDefault);
    EXPECT_FLOAT_EQ(touch::opacity(), touch::kOpacityDefault);
    struct Case {
        float written, size, opacity;
    };
    // One written value goes to both settings, whose ranges differ: 1.2 is kept as a size but cut
    // to 1.0 as an opacity. NaN has its own case because every comparison with it is false, so
    // comparing against the limits would not catch it.
    for (const Case& c : {Case{1.2f, 1.2f, 1.0f}, Case{9.0f, touch::kSizeMax, touch::kOpacityMax},
                          Case{-1.0f, touch::kSizeMin, touch::kOpacityMin},
                          Case{NAN, touch::kSizeDefault, touch::kOpacityDefault}}) {
        SCOPED_TRACE(c.written);
        touch::setSize(c.written);
        touch::setOpacity(c.written);
        EXPECT_FLOAT_EQ(touch::size(), c.size);
        EXPECT_FLOAT_EQ(touch::opacity(), c.opacity);
        // Reads the store directly to show that the clamped value is what gets saved. The fallback
        // of -5 matches none of the expected sizes, so a missing key fails too.
        EXPECT_FLOAT_EQ(prefs().getFloat(touch::kSizeKey, -5.0f), c.size);
    }
    // A hand-edited store with a value out of range reads clamped.
    prefs().setFloat(touch::kOpacityKey, 0.01f);
    EXPECT_FLOAT_EQ(touch::opacity(), touch::kOpacityMin);
}

}  // namespace
}  // namespace br
