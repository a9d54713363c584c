// Hit testing of the interface layer without a window: presses land on what is drawn on top, a release
// over the same button clicks it, and the layout scales with the screen.
#include "render/widget_layer.h"

#include <gtest/gtest.h>

#include "support/world.h"

namespace br {
namespace {

class WidgetHits : public test::World {
  protected:
    // A 200 x 80 button centred at (640, 360) of the reference screen, and a counter of its clicks.
    Button* makeButton(const char* name, glm::vec2 offset = {0, 0}, GameObject* parent = nullptr) {
        auto* g = GameObject::create(name, parent);
        auto* l = g->addComponent<RectLayout>();
        l->offset = offset;
        l->size = {200, 80};
        g->addComponent<Image>()->color = Color::gray();
        auto* b = g->addComponent<Button>();
        b->addListener([this, n = std::string(name)] { clicks.push_back(n); });
        return b;
    }
    void clickAt(glm::vec2 p, int pointer = -1) {
        layer.collect(screen);
        layer.pointerDown(pointer, p);
        layer.pointerUp(pointer, p);
    }

    glm::vec2 screen{1280, 720};
    WidgetLayer layer;
    std::vector<std::string> clicks;
};

TEST_F(WidgetHits, ClickOnTheButtonCallsItAndBesideItDoesNot) {
    makeButton("PlayBtn");
    layer.collect(screen);
    EXPECT_TRUE(layer.pointerDown(-1, {700, 390}));
    EXPECT_TRUE(layer.holds(-1));
    EXPECT_TRUE(layer.pointerUp(-1, {700, 390}));
    EXPECT_EQ(clicks, std::vector<std::string>{"PlayBtn"});

    clicks.clear();
    EXPECT_FALSE(layer.pointerDown(-1, {745, 360}));  // 5 px right of the edge: the 3D scene's
    EXPECT_FALSE(layer.pointerUp(-1, {745, 360}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(WidgetHits, ReleaseAwayFromTheButtonDoesNotClick) {
    makeButton("PlayBtn");
    layer.collect(screen);
    EXPECT_TRUE(layer.pointerDown(3, {640, 360}));
    EXPECT_TRUE(layer.pointerUp(3, {900, 100}));  // still the interface's: the press began there
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(layer.holds(3));
}

TEST_F(WidgetHits, TopmostWidgetTakesThePressAndPanelsShieldButtonsBehindThem) {
    makeButton("Under");
    makeButton("Over", {50, 0});  // later sibling: drawn on top
    clickAt({700, 360});          // inside both
    clickAt({560, 360});          // only Under
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));

    clicks.clear();
    auto* panel = GameObject::create("Dialog");
    auto* pl = panel->addComponent<RectLayout>();
    pl->stretch = true;
    auto* img = panel->addComponent<Image>();
    img->color = Color{0, 0, 0, 0.6f};
    layer.collect(screen);
    EXPECT_FALSE(layer.pointerDown(-1, {560, 360}));  // the panel's, so Input's; not the button's
    layer.pointerUp(-1, {560, 360});
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(layer.covers({10, 10}));
    EXPECT_EQ(layer.buttonAt({560, 360}), nullptr);

    img->color.a = 0.0f;  // an invisible image does not stop the pointer
    clickAt({560, 360});
    EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
    EXPECT_FALSE(layer.covers({10, 10}));
}

TEST_F(WidgetHits, AFullScreenAdStandsAboveABannerMadeAfterIt) {
    auto* ad = makeButton("closeAd");
    ad->gameObject()->getComponent<RectLayout>()->sortingOrder = RectLayout::kAboveEverything;
    makeButton("SmallBanner_L_Medium_Ecpm", {50, 0});  // a later root, drawn above it by hierarchy order
    layer.collect(screen);
    EXPECT_EQ(layer.buttonAt({700, 360}), ad);
    EXPECT_EQ(layer.items().back().button.get(), ad) << "the ad is drawn last";
    clickAt({700, 360});
    EXPECT_EQ(clicks, std::vector<std::string>{"closeAd"});
}

TEST_F(WidgetHits, ChildGraphicsClickTheirButtonAndInactiveOrLockedButtonsDoNothing) {
    Button* play = makeButton("PlayBtn");
    auto* icon = GameObject::create("Icon", play->gameObject());
    auto* il = icon->addComponent<RectLayout>();
    il->size = {40, 40};
    icon->addComponent<Image>();
    clickAt({640, 360});  // on the icon
    EXPECT_EQ(clicks, std::vector<std::string>{"PlayBtn"});

    clicks.clear();
    play->interactable = false;
    clickAt({700, 360});
    EXPECT_TRUE(clicks.empty());
    play->interactable = true;
    play->gameObject()->setActive(false);
    layer.collect(screen);
    EXPECT_FALSE(layer.covers({700, 360}));
    clickAt({700, 360});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(WidgetHits, ButtonDeactivatedWhileHeldIsNotClicked) {
    Button* play = makeButton("PlayBtn");
    layer.collect(screen);
    layer.pointerDown(-1, {640, 360});
    EXPECT_TRUE(layer.isPressed(play));
    play->gameObject()->setActive(false);
    layer.collect(screen);
    layer.pointerUp(-1, {640, 360});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(WidgetHits, RectsScaleWithTheWindowAndFilledBarsHitOnlyTheirFill) {
    makeButton("Corner", {-400, 200});  // centre (240, 560) in reference pixels
    screen = {2560, 1440};
    clickAt({480, 1120});
    clickAt({240, 560});  // the reference position is not the button's on a larger window
    EXPECT_EQ(clicks, std::vector<std::string>{"Corner"});

    auto* bar = GameObject::create("Bar");
    auto* l = bar->addComponent<RectLayout>();
    l->anchor = {0, 0};
    l->offset = {100, 20};
    l->size = {200, 20};  // spans x 0..200 of the reference screen
    auto* img = bar->addComponent<Image>();
    img->filled = true;
    img->setFillAmount(0.25f);
    layer.collect({1280, 720});
    EXPECT_TRUE(layer.covers({40, 20}));
    EXPECT_FALSE(layer.covers({60, 20}));
    const WidgetItem* drawn = nullptr;
    for (auto& it : layer.items())
        if (it.kind == WidgetItem::Kind::Image && it.rect.min.y < 30.0f) drawn = &it;
    ASSERT_NE(drawn, nullptr);
    EXPECT_FLOAT_EQ(drawn->rect.max.x, 50.0f);
}

TEST_F(WidgetHits, ItemsComeInDrawingOrderWithTextsOverTheirImage) {
    Button* play = makeButton("PlayBtn");
    auto* caption = play->gameObject()->addComponent<Text>();
    caption->setText("Play");
    caption->fontSize = 30;
    auto* later = GameObject::create("Later");
    later->addComponent<RectLayout>();
    later->addComponent<Text>()->setText("Coins: 0");
    GameObject::create("NoLayout")->addComponent<Text>()->setText("never drawn");
    layer.collect({2560, 1440});
    ASSERT_EQ(layer.items().size(), 3u);
    EXPECT_EQ(layer.items()[0].kind, WidgetItem::Kind::Image);
    EXPECT_EQ(layer.items()[1].text, "Play");
    EXPECT_FLOAT_EQ(layer.items()[1].fontSize, 60.0f);
    EXPECT_EQ(layer.items()[1].button.get(), play);
    EXPECT_EQ(layer.items()[2].text, "Coins: 0");
}

TEST_F(WidgetHits, ASliderFollowsThePointerThatWentDownOnItUntilItGoesUp) {
    // A 420 x 40 slider centred on the screen: the handle's centre runs from x 450 to 830.
    auto* g = GameObject::create("Volume");
    auto* l = g->addComponent<RectLayout>();
    l->size = {420, 40};
    auto* s = g->addComponent<Slider>();
    std::vector<float> heard;
    s->addListener([&](float v) { heard.push_back(v); });
    makeButton("Behind", {0, -100});
    layer.collect(screen);

    EXPECT_TRUE(layer.pointerDown(4, {640, 360}));  // a finger on the middle of the track
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
    layer.pointerMove(4, {545, 20});  // off the slider sideways and down: it still follows along x
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    layer.pointerMove(-1, {830, 360});  // another pointer that never went down on it
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    EXPECT_TRUE(layer.pointerUp(4, {1200, 260}));  // released past the end, over the button: no click
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    EXPECT_TRUE(clicks.empty());
    layer.pointerMove(4, {450, 360});  // after the release it no longer follows
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 0.25f, 1.0f}));

    // Drawn as track, filled part and handle, the handle at the value.
    layer.collect(screen);
    std::vector<const WidgetItem*> drawn;
    for (auto& it : layer.items())
        if (it.rounded) drawn.push_back(&it);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[1]->rect.max.x, 830.0f);
    EXPECT_FLOAT_EQ(drawn[2]->rect.center().x, 830.0f);

    s->interactable = false;  // a locked slider still takes the press (it is drawn) but does not move
    EXPECT_TRUE(layer.pointerDown(4, {450, 360}));
    layer.pointerUp(4, {450, 360});
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
}

TEST_F(WidgetHits, IconsByNameAndMotionReachTheDrawnItemsOnly) {
    Button* play = makeButton("PlayBtn");
    GameObject* panel = play->gameObject();
    auto* layout = panel->getComponent<RectLayout>();
    auto* icon = GameObject::create("Icon", panel);
    icon->addComponent<RectLayout>()->size = {40, 40};
    icon->addComponent<Image>()->sprite = "coin";
    auto* unknown = GameObject::create("Unknown", panel);
    unknown->addComponent<RectLayout>()->offset = {0, 100};
    unknown->addComponent<Image>()->sprite = "no such icon";

    layout->visualScale = 0.5f;  // the button and its children shrink about its centre, as drawn
    layout->alpha = 0.5f;
    layer.collect(screen);
    ASSERT_EQ(layer.items().size(), 3u);
    const WidgetItem& back = layer.items()[0];
    EXPECT_EQ(back.icon, nullptr);
    EXPECT_FLOAT_EQ(back.rect.extent().x, 100.0f);
    EXPECT_FLOAT_EQ(back.rect.center().x, 640.0f);
    EXPECT_FLOAT_EQ(back.color.a, Color::gray().a * 0.5f);
    EXPECT_EQ(layer.items()[1].icon, iconByName("coin"));
    EXPECT_FLOAT_EQ(layer.items()[1].rect.extent().x, 20.0f);
    // An unknown name draws the plain rect, moved toward the scaled parent's centre.
    EXPECT_EQ(layer.items()[2].icon, nullptr);
    EXPECT_FLOAT_EQ(layer.items()[2].rect.center().y, 360.0f + 50.0f);
    // The laid-out rect is left alone for layout checks and the automation driver.
    EXPECT_FLOAT_EQ(layout->screenRect(screen).extent().x, 200.0f);
}

}  // namespace
}  // namespace br
