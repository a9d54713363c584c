#include "scenes/ui_helpers.h"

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

}  // namespace br::ui
