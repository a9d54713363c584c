/*
 * Builds the consent form out of plain scene objects and turns a button click into a single
 * callback. Opening it lays out a dark full-screen root, a card with title and text, and two
 * buttons, then stores the callback in a component on the root. Both buttons end in the same
 * answer step, which marks the panel done, destroys the root and only then calls back.
 */
#include "platform/ads/consent_panel.h"

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"

namespace br {
namespace {

struct Box {
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f, 30.0f};
};

GameObject* place(const char* name, GameObject* parent, const Box& b) {
    GameObject* g = GameObject::create(name, parent);
    auto* r = g->addComponent<RectLayout>();
    r->anchor = b.anchor;
    r->offset = b.offset;
    r->size = b.size;
    return g;
}

Text* write(const char* name, GameObject* parent, const Box& b, const char* text, float size) {
    auto* t = place(name, parent, b)->addComponent<Text>();
    t->setText(text);
    t->fontSize = size;
    return t;
}

}  // namespace

ConsentPanel* ConsentPanel::current() {
    // Answered panels are skipped, so one that can still be found after its answer does not block
    // a new form.
    for (ConsentPanel* p : findObjectsOfType<ConsentPanel>())
        if (!p->done_) return p;
    return nullptr;
}

ConsentPanel* ConsentPanel::open(std::function<void(bool personalised)> answered) {
    // Here `answered` is dropped without being called, so a caller that waits for it must check
    // for null.
    if (current()) return nullptr;
    GameObject* root = place("ConsentForm", nullptr, {});
    root->getComponent<RectLayout>()->stretch = true;
    root->getComponent<RectLayout>()->sortingOrder = RectLayout::kAboveEverything;
    root->dontDestroyOnLoad();
    root->addComponent<Image>()->color = Color{0.0f, 0.0f, 0.0f, 0.8f};
    GameObject* card = place("ConsentCard", root, {{0.5f, 0.5f}, {0.0f, 0.0f}, {820.0f, 470.0f}});
    card->addComponent<Image>()->color = Color{0.95f, 0.95f, 0.93f, 1.0f};
    const Color ink{0.12f, 0.13f, 0.15f, 1.0f};
    write("ConsentTitle", card, {{0.5f, 1.0f}, {0.0f, -60.0f}, {740.0f, 60.0f}}, "Your privacy", 40.0f)
        ->color = ink;
    write("ConsentText", card, {{0.5f, 0.5f}, {0.0f, 45.0f}, {720.0f, 170.0f}},
          "Backroad shows ads to stay free. May our ad partners use data about this device to show ads that "
          "suit you? You can play either way.",
          24.0f)
        ->color = ink;

    auto* panel = root->addComponent<ConsentPanel>();
    panel->answered_ = std::move(answered);
    // The listeners hold a handle, not the raw pointer, and a click does nothing once the panel is
    // gone.
    Handle<ConsentPanel> self(panel);
    struct Choice {
        const char* name;
        const char* caption;
        float x;
        Color color;
        bool personalised;
    };
    // The button centres are 340 apart and each is 300 wide, which leaves a gap of 40.
    for (const Choice& c :
         {Choice{"consentAccept", "Consent", 170.0f, Color{0.20f, 0.55f, 0.30f, 1.0f}, true},
          Choice{"consentDecline", "Do not consent", -170.0f, Color{0.45f, 0.47f, 0.52f, 1.0f}, false}}) {
        GameObject* g = place(c.name, card, {{0.5f, 0.0f}, {c.x, 80.0f}, {300.0f, 76.0f}});
        g->addComponent<Image>()->color = c.color;
        g->addComponent<Button>()->addListener([self, yes = c.personalised] {
            if (ConsentPanel* p = self.get()) p->answer(yes);
        });
        write("Caption", g, {{0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 76.0f}}, c.caption, 28.0f);
    }
    return panel;
}

void ConsentPanel::answer(bool personalised) {
    if (done_) return;
    // Set before the callback runs, so the callback may itself open a new panel.
    done_ = true;
    // Moved to a local because destroying the object may end the member's life before the call.
    auto answered = std::move(answered_);
    destroy(gameObject());
    if (answered) answered(personalised);
}

}  // namespace br
