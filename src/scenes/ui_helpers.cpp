#include "scenes/ui_helpers.h"

#include "frontend/fake_loading_scene.h"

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
    t->fontSize = fontSize;
    return t;
}

Button* button(std::string name, GameObject* parent, const Place& place, std::string caption,
               std::function<void()> onClick, Color color) {
    GameObject* g = panel(std::move(name), parent, place, color);
    auto* b = g->addComponent<Button>();
    auto* t = fullWidget("Caption", g)->addComponent<Text>();
    t->setText(std::move(caption));
    t->fontSize = place.size.y >= 80.0f ? 32.0f : 24.0f;
    if (onClick) b->addListener(std::move(onClick));
    return b;
}

GameObject* loadingScreen(std::string name, GameObject* parent, std::string sceneName) {
    GameObject* screen = fullPanel(std::move(name), parent, colors::background);
    label("Title", screen, at({0.5f, 0.62f}, {0.0f, 0.0f}, {800.0f, 80.0f}), "LOADING", 64.0f);
    GameObject* track =
        panel("Track", screen, at({0.5f, 0.42f}, {0.0f, 0.0f}, {760.0f, 36.0f}), colors::idle);
    auto* bar = fullPanel("filBar", track, colors::bar)->getComponent<Image>();
    bar->filled = true;
    bar->setFillAmount(0.0f);
    Text* percent =
        label("LoadingCountTEXT", screen, at({0.5f, 0.32f}, {0.0f, 0.0f}, {300.0f, 40.0f}), "0 %");
    auto* loader = screen->addComponent<FakeLoadingScene>();
    loader->filBar = bar;
    loader->LoadingCountTEXT = percent;
    loader->sceneName = std::move(sceneName);
    screen->setActive(false);
    return screen;
}

GameObject* dialogue(std::string name, GameObject* parent, glm::vec2 size) {
    GameObject* backdrop = fullPanel(std::move(name), parent, colors::dim);
    return panel("Box", backdrop, centred({0.0f, 0.0f}, size));
}

std::function<void()> closes(GameObject* panel) {
    return [h = Handle<GameObject>(panel)] {
        if (h) h->setActive(false);
    };
}

std::function<void()> switches(GameObject* from, GameObject* to) {
    return [f = Handle<GameObject>(from), t = Handle<GameObject>(to)] {
        if (f) f->setActive(false);
        if (t) t->setActive(true);
    };
}

namespace {

// Half a reference pixel: rects that only touch do not overlap.
constexpr float kSlack = 0.5f;

bool isWidget(const GameObject& g) {
    return g.getComponent<Text>() || g.getComponent<Image>() || g.getComponent<RawImage>() ||
           g.getComponent<Button>();
}

bool hasCaption(const GameObject& g) {
    for (Text* t : g.getComponentsInChildren<Text>(false))
        if (!t->text().empty()) return true;
    return false;
}

bool overlap(const RectLayout::Rect& a, const RectLayout::Rect& b) {
    return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
           b.min.y < a.max.y - kSlack;
}

bool inside(const RectLayout::Rect& r, const RectLayout::Rect& parent) {
    return r.min.x >= parent.min.x - kSlack && r.min.y >= parent.min.y - kSlack &&
           r.max.x <= parent.max.x + kSlack && r.max.y <= parent.max.y + kSlack;
}

void check(GameObject& g, std::vector<std::string>& out) {
    if (!g.activeInHierarchy()) return;
    auto* layout = g.getComponent<RectLayout>();
    if (isWidget(g) && !layout) out.push_back(g.path() + ": widget without a RectLayout");
    // A picture button (a RawImage) is its own background and caption.
    if (g.getComponent<Button>() && !g.getComponent<RawImage>()) {
        if (!g.getComponent<Image>()) out.push_back(g.path() + ": button without an Image background");
        if (!hasCaption(g)) out.push_back(g.path() + ": button without a caption");
    }
    if (layout && !layout->stretch && g.parent()) {
        if (auto* parent = g.parent()->getComponent<RectLayout>();
            parent && !inside(layout->referenceRect(), parent->referenceRect()))
            out.push_back(g.path() + ": lies outside its parent");
    }
    std::vector<GameObject*> placed;
    for (const auto& child : g.children()) {
        auto* l = child->getComponent<RectLayout>();
        if (child->activeInHierarchy() && l && !l->stretch) placed.push_back(child.get());
    }
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (overlap(placed[i]->getComponent<RectLayout>()->referenceRect(),
                        placed[j]->getComponent<RectLayout>()->referenceRect()))
                out.push_back(placed[i]->path() + " overlaps " + placed[j]->name());
    for (const auto& child : g.children()) check(*child, out);
}

}  // namespace

std::vector<std::string> layoutProblems(GameObject* root) {
    std::vector<std::string> out;
    if (root) check(*root, out);
    return out;
}

}  // namespace br::ui
