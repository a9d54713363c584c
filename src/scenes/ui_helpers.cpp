/*
 * Builds widgets in layers: a bare object with a RectLayout, then a panel with an Image, then
 * buttons, badges, dialogues and loading screens put together from those. Colours and sizes come
 * from the theme at the moment of building. Dialogues return their inner box, so callers show or
 * hide them through its parent, while loading screens return the screen itself, already hidden.
 * The last part walks a finished tree and reports layout problems as text, changing nothing.
 */
#include "scenes/ui_helpers.h"

#include "frontend/fake_loading_scene.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ui/icons.h"
#include "platform/ui/motion.h"

namespace br::ui {

GameObject* widget(std::string name, GameObject* parent, const Place& place) {
    GameObject* g = GameObject::create(std::move(name), parent);
    auto* l = g->addComponent<RectLayout>();
    l->anchor = place.anchor;
    l->offset = place.offset;
    l->size = place.size;
    return g;
}

GameObject* fullWidget(std::string name, GameObject* parent) {
    GameObject* g = GameObject::create(std::move(name), parent);
    g->addComponent<RectLayout>()->stretch = true;
    return g;
}

GameObject* panel(std::string name, GameObject* parent, const Place& place, Color color) {
    GameObject* g = widget(std::move(name), parent, place);
    g->addComponent<Image>()->color = color;
    return g;
}

GameObject* fullPanel(std::string name, GameObject* parent, Color color) {
    GameObject* g = fullWidget(std::move(name), parent);
    g->addComponent<Image>()->color = color;
    return g;
}

Text* label(std::string name, GameObject* parent, const Place& place, std::string text, float fontSize) {
    auto* t = widget(std::move(name), parent, place)->addComponent<Text>();
    t->setText(std::move(text));
    // Zero or a negative size falls back to the theme's body size.
    t->fontSize = fontSize > 0.0f ? fontSize : theme().fontBody;
    t->color = theme().text;
    return t;
}

Image* icon(std::string name, GameObject* parent, const Place& place, std::string iconName, Color tint) {
    auto* img = widget(std::move(name), parent, place)->addComponent<Image>();
    img->sprite = std::move(iconName);
    img->color = tint;
    return img;
}

Button* button(std::string name, GameObject* parent, const Place& place, std::string caption,
               std::function<void()> onClick, Color color) {
    GameObject* g = panel(std::move(name), parent, place, color);
    auto* b = g->addComponent<Button>();
    g->addComponent<ButtonMotion>();
    // The caption must stay the first child added here, since iconButton finds it as the front of
    // the children.
    auto* t = fullWidget("Caption", g)->addComponent<Text>();
    t->setText(std::move(caption));
    t->fontSize = place.size.y >= 80.0f ? theme().fontButton + 6.0f : theme().fontButton - 4.0f;
    t->color = theme().text;
    // An empty function is left out, so that a click does not call it; listeners can still be
    // added later, as `bind` does.
    if (onClick) b->addListener(std::move(onClick));
    return b;
}

Text* counter(std::string name, GameObject* parent, const Place& place, std::string iconName,
              std::string textName, float fontSize) {
    GameObject* badge = panel(std::move(name), parent, place, {0.0f, 0.0f, 0.0f, 0.42f});
    auto* bg = badge->getComponent<Image>();
    bg->outline = 2.0f;
    bg->outlineColor = {1.0f, 1.0f, 1.0f, 0.18f};
    const glm::vec2 sz = place.size;
    const float side = sz.y * 0.78f;
    const float pad = (sz.y - side) * 0.5f;
    icon("Icon", badge, centred({-sz.x * 0.5f + pad + side * 0.5f, 0.0f}, {side, side}), std::move(iconName));
    // The number fills what the icon leaves, with a double pad at both ends. A 200 x 50 badge has
    // an icon of 39 and a pad of 5.5, so the text runs from -50 to 89: 139 wide, centred at 19.5.
    const float left = -sz.x * 0.5f + pad * 2.0f + side, right = sz.x * 0.5f - pad * 2.0f;
    Text* t = label(std::move(textName), badge, centred({(left + right) * 0.5f, 0.0f}, {right - left, sz.y}),
                    "0", fontSize);
    t->alignment = 2;
    t->gameObject()->addComponent<CountUp>();
    return t;
}

GameObject* starRow(std::string name, GameObject* parent, const Place& place, int count) {
    GameObject* row = widget(std::move(name), parent, place);
    // Stars are square and limited by the row's height or by an equal share of its width: 300 x 80
    // with three stars gives min(80, 100) = 80, at x -80, 0 and 80. A count of 0 skips the
    // division and leaves an empty row.
    const float side = std::min(place.size.y, count > 0 ? place.size.x / static_cast<float>(count) : 0.0f);
    for (int i = 0; i < count; ++i) {
        const float x = (static_cast<float>(i) - (static_cast<float>(count) - 1.0f) * 0.5f) * side;
        auto* pop = icon("Star" + std::to_string(i + 1), row, centred({x, 0.0f}, {side, side}), "star")
                        ->gameObject()
                        ->addComponent<PopIn>();
        // Three stars start at 0.15, 0.37 and 0.59, one step of 0.22 apart.
        pop->delay = 0.15f + 0.22f * static_cast<float>(i);
    }
    return row;
}

Button* iconButton(std::string name, GameObject* parent, const Place& place, std::string caption,
                   std::string iconName, std::function<void()> onClick, Color color) {
    // The caption is copied rather than moved, because it is tested for being empty further down.
    Button* b = button(std::move(name), parent, place, caption, std::move(onClick), color);
    GameObject* g = b->gameObject();
    GameObject* captionObject = g->children().front().get();
    const glm::vec2 sz = place.size;
    // The second limit keeps the icon within 72 % of the button's height, whatever icon size the
    // theme sets.
    const float side = std::min(theme().iconSize * (sz.y >= 80.0f ? 1.4f : 1.0f), sz.y * 0.72f);
    if (caption.empty()) {
        icon("Icon", g, centred({0.0f, 0.0f}, {side, side}), std::move(iconName));
        return b;
    }
    // Icon on the left, the caption over the rest of the button.
    const float pad = theme().spacing * 0.75f;
    // Positions count from the button's centre. For a 220 x 70 button with a pad of 8 and an icon
    // of 40, the icon is centred at -82 and ends at -62; the caption runs from -58 to 102, so it
    // is 160 wide and centred at 22.
    const float iconX = -sz.x * 0.5f + pad + side * 0.5f;
    icon("Icon", g, centred({iconX, 0.0f}, {side, side}), std::move(iconName));
    const float left = -sz.x * 0.5f + pad * 1.5f + side, right = sz.x * 0.5f - pad;
    auto* l = captionObject->getComponent<RectLayout>();
    // The caption was built to fill the button; without this it would still count as stretched and
    // its offset and size would not place it beside the icon.
    l->stretch = false;
    l->offset = {(left + right) * 0.5f, 0.0f};
    // A button too narrow for both keeps a caption width of 1 instead of a negative one.
    l->size = {std::max(right - left, 1.0f), sz.y};
    return b;
}

GameObject* loadingScreen(std::string name, GameObject* parent, std::string sceneName) {
    GameObject* screen = fullPanel(std::move(name), parent, colors::background);
    // The screen shows the medium banner at the bottom left: what it says stands right of it.
    const float beside = kMediumBand.x * 0.5f;
    label("Title", screen, at({0.5f, 0.62f}, {beside, 0.0f}, {600.0f, 80.0f}), "LOADING", 64.0f);
    GameObject* track =
        panel("Track", screen, at({0.5f, 0.42f}, {beside, 0.0f}, {600.0f, 36.0f}), colors::idle);
    auto* bar = fullPanel("filBar", track, colors::bar)->getComponent<Image>();
    bar->filled = true;
    bar->setFillAmount(0.0f);
    Text* percent =
        label("LoadingCountTEXT", screen, at({0.5f, 0.32f}, {beside, 0.0f}, {300.0f, 40.0f}), "0 %");
    auto* loader = screen->addComponent<FakeLoadingScene>();
    loader->filBar = bar;
    loader->LoadingCountTEXT = percent;
    loader->sceneName = std::move(sceneName);
    // Hidden last, once the loader has its bar, text and scene name; activating the screen is left
    // to whoever starts the load.
    screen->setActive(false);
    return screen;
}

// The name goes to the backdrop and the box is called "Box", so a search by name finds the object
// to switch on and off. Hiding only the returned box would leave the dimming up.
GameObject* dialogue(std::string name, GameObject* parent, glm::vec2 size) {
    GameObject* backdrop = fullPanel(std::move(name), parent, colors::dim);
    backdrop->addComponent<PanelMotion>();
    GameObject* box = panel("Box", backdrop, centred({0.0f, 0.0f}, size));
    auto* img = box->getComponent<Image>();
    img->outline = theme().outline;
    img->outlineColor = theme().panelEdge;
    return box;
}

// Only the box moves; the backdrop still dims the whole screen. With a banner 600 wide on a 1280
// screen the banner ends 40 left of the centre, and a 640 box centred at 300 spans -20 to 620.
GameObject* dialogueBesideBanner(std::string name, GameObject* parent, glm::vec2 size) {
    GameObject* box = dialogue(std::move(name), parent, size);
    // The centre of what lies right of the banner is half the banner's width right of the screen's.
    box->getComponent<RectLayout>()->offset.x =
        BannerObjects::referenceSize(AdSize::mediumRectangle()).x * 0.5f;
    return box;
}

std::function<void()> closes(GameObject* panel) {
    // Holds a handle instead of the raw pointer, because the listener can outlive the panel; a
    // click after that does nothing.
    return [h = Handle<GameObject>(panel)] {
        if (h) h->setActive(false);
    };
}

std::function<void()> switches(GameObject* from, GameObject* to) {
    // The two handles are tested separately, so one missing panel does not stop the other from
    // being switched.
    return [f = Handle<GameObject>(from), t = Handle<GameObject>(to)] {
        if (f) f->setActive(false);
        if (t) t->setActive(true);
    };
}

namespace {

// Half a reference pixel: rects that only touch do not overlap.
constexpr float kSlack = 0.5f;

// A bare RectLayout, such as a row or a slot that only groups others, does not count and may stand
// without any of these.
bool isWidget(const GameObject& g) {
    return g.getComponent<Text>() || g.getComponent<Image>() || g.getComponent<RawImage>() ||
           g.getComponent<Button>();
}

// A word or an icon of the set says what a button does.
bool hasCaption(const GameObject& g) {
    for (Text* t : g.getComponentsInChildren<Text>(false))
        if (!t->text().empty()) return true;
    for (Image* i : g.getComponentsInChildren<Image>(false))
        if (iconByName(i->sprite)) return true;
    return false;
}

// The rects must share more than the slack on both axes. If one ends at x 100, a neighbour
// starting at 99.6 passes and one starting at 99.4 counts as overlapping.
bool overlap(const RectLayout::Rect& a, const RectLayout::Rect& b) {
    return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
           b.min.y < a.max.y - kSlack;
}

// Here the slack works the other way: a child may stick out by up to half a pixel on each side.
bool inside(const RectLayout::Rect& r, const RectLayout::Rect& parent) {
    return r.min.x >= parent.min.x - kSlack && r.min.y >= parent.min.y - kSlack &&
           r.max.x <= parent.max.x + kSlack && r.max.y <= parent.max.y + kSlack;
}

void check(GameObject& g, std::vector<std::string>& out) {
    // Stops the whole branch, so panels that start hidden, such as loading screens, are examined
    // only if they are activated first.
    if (!g.activeInHierarchy()) return;
    auto* layout = g.getComponent<RectLayout>();
    if (isWidget(g) && !layout) out.push_back(g.path() + ": widget without a RectLayout");
    // A picture button (a RawImage) is its own background and caption.
    if (g.getComponent<Button>() && !g.getComponent<RawImage>()) {
        if (!g.getComponent<Image>()) out.push_back(g.path() + ": button without an Image background");
        if (!hasCaption(g)) out.push_back(g.path() + ": button without a caption");
    }
    // Stretched layouts take their parent's rect and need no test. The comparison is with the
    // direct parent only, and is skipped when that has no RectLayout.
    if (layout && !layout->stretch && g.parent()) {
        if (auto* parent = g.parent()->getComponent<RectLayout>();
            parent && !inside(layout->referenceRect(), parent->referenceRect()))
            out.push_back(g.path() + ": lies outside its parent");
    }
    // Gathers the children that have a place of their own; stretched ones are overlays and would
    // overlap every sibling.
    std::vector<GameObject*> placed;
    for (const auto& child : g.children()) {
        auto* l = child->getComponent<RectLayout>();
        if (child->activeInHierarchy() && l && !l->stretch) placed.push_back(child.get());
    }
    // Starting j after i reports each pair once and never compares a widget with itself.
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (overlap(placed[i]->getComponent<RectLayout>()->referenceRect(),
                        placed[j]->getComponent<RectLayout>()->referenceRect()))
                out.push_back(placed[i]->path() + " overlaps " + placed[j]->name());
    // Overlaps are sought among siblings only, so widgets in different branches are not compared
    // with each other.
    for (const auto& child : g.children()) check(*child, out);
}

}  // namespace

// A null root gives an empty list, the same result as a sound layout, so a caller that looked the
// root up should check that it was found.
std::vector<std::string> layoutProblems(GameObject* root) {
    std::vector<std::string> out;
    if (root) check(*root, out);
    return out;
}

}  // namespace br::ui
