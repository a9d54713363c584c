/*
 * Builds the full-screen ad overlay and the banner objects out of ordinary widgets, and turns taps
 * on them into callbacks. AdOverlay::open() lays out the widget tree, binds its buttons and takes
 * the game's focus; update() then advances the countdown, and closeAd() tears the tree down,
 * returns the focus and reports to the caller. BannerObjects keeps a map from view id to scene
 * object, which update() brings in line with the view and remove() empties. Both keep their state
 * in the current Runtime, so it is looked up afresh on each call.
 */
#include "platform/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/ads/ads_platform.h"
#include "platform/ads/mobile_ads.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"

namespace br {
namespace {

// Banner sizes are phone pixels of a 640 x 360 landscape screen; the reference screen is twice that.
constexpr float kPhoneToReference = RectLayout::kReference.y / 360.0f;

// `offset` runs from the anchor to the widget's centre, in reference pixels with y pointing up: a
// widget 130 wide at anchor x 1 and offset -80 covers 15 to 145 px from the right edge.
GameObject* widget(const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 offset,
                   glm::vec2 size, bool stretch = false) {
    GameObject* g = GameObject::create(name, parent);
    auto* r = g->addComponent<RectLayout>();
    r->anchor = anchor;
    r->offset = offset;
    r->size = size;
    r->stretch = stretch;
    return g;
}

Text* label(const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
            std::string text, float fontSize, Color color = Color::white()) {
    GameObject* g = widget(name, parent, anchor, offset, size);
    auto* t = g->addComponent<Text>();
    t->setText(std::move(text));
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

// Returned without a listener; the caller binds one.
Button* button(const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 offset,
               glm::vec2 size, std::string caption, Color color) {
    GameObject* g = widget(name, parent, anchor, offset, size);
    g->addComponent<Image>()->color = color;
    auto* b = g->addComponent<Button>();
    GameObject* c = widget("Caption", g, {0.5f, 0.5f}, {0.0f, 0.0f}, size, true);
    auto* t = c->addComponent<Text>();
    t->setText(std::move(caption));
    t->fontSize = 28.0f;
    return b;
}

const char* creativeLine(AdFormat f) {
    switch (f) {
        case AdFormat::Rewarded:
            return "Watch the video to earn your reward";
        case AdFormat::RewardedInterstitial:
            return "A short ad, then your reward";
        case AdFormat::AppOpen:
            return "Welcome back";
        default:
            return "Sponsored";
    }
}

// A single handle per runtime, which is what limits the game to one overlay at a time.
struct OverlayState {
    Handle<AdOverlay> open;
};

// Banner objects by view id. The view is held weakly, so an entry here doesn't keep a banner alive
// after its owner lets go.
struct BannerState {
    struct Entry {
        Handle<GameObject> object;
        std::weak_ptr<BannerView> view;
    };
    std::unordered_map<uint64_t, Entry> entries;
};

glm::vec2 anchorOf(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 1.0f};
        case AdPosition::Bottom:
            return {0.5f, 0.0f};
        case AdPosition::TopLeft:
            return {0.0f, 1.0f};
        case AdPosition::TopRight:
            return {1.0f, 1.0f};
        case AdPosition::BottomLeft:
            return {0.0f, 0.0f};
        case AdPosition::BottomRight:
            return {1.0f, 0.0f};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    // Reached only by a value outside the enumerators, such as a number cast to AdPosition; it is
    // centred.
    return {0.5f, 0.5f};
}

struct Placement {
    glm::vec2 anchor, offset, size;
};

// A view's rect in reference pixels: inside the screen at its anchor, so a top-left banner touches the
// top-left corner.
Placement placement(const BannerView& view) {
    const glm::vec2 size = BannerObjects::referenceSize(view.size());
    const glm::vec2 anchor = anchorOf(view.position());
    // Moves the centre half a size inward from the anchored edge. A 320 x 50 banner at TopLeft has
    // size (640, 100) and anchor (0, 1), so its offset is (320, -50) and its corner meets the
    // screen's.
    return {anchor, (0.5f - anchor) * size, size};
}

}  // namespace

// ---- Full-screen overlay ----

AdOverlay* AdOverlay::open(AdOverlayDesc desc) {
    // The description is dropped here without calling `closed`, so a caller must check for null or
    // it will wait for an answer that doesn't come.
    if (current()) return nullptr;
    GameObject* root = widget("AdOverlay", nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, RectLayout::kReference, true);
    root->dontDestroyOnLoad();
    root->getComponent<RectLayout>()->sortingOrder = RectLayout::kAboveEverything;
    root->addComponent<Image>()->color = Color{0.02f, 0.02f, 0.03f, 0.96f};

    // Without reward seconds there is no progress track, the countdown text stays empty and
    // closing counts as watched.
    const bool rewarded = desc.rewardSeconds > 0.0f;
    GameObject* creative = widget("AdCreative", root, {0.5f, 0.5f}, {0.0f, 20.0f}, {860.0f, 460.0f});
    creative->addComponent<Image>()->color =
        rewarded ? Color{0.16f, 0.36f, 0.62f, 1.0f} : Color{0.55f, 0.30f, 0.12f, 1.0f};
    label("AdBadge", creative, {0.0f, 1.0f}, {50.0f, -24.0f}, {80.0f, 34.0f}, "AD", 24.0f,
          Color{1.0f, 0.85f, 0.3f, 1.0f});
    label("AdTitle", creative, {0.5f, 0.5f}, {0.0f, 70.0f}, {800.0f, 80.0f}, creativeLine(desc.format),
          40.0f);
    label("AdNetwork", creative, {0.5f, 0.0f}, {0.0f, 40.0f}, {800.0f, 34.0f},
          desc.network + " - " + toString(desc.format) + " - " + desc.unit, 20.0f,
          Color{0.85f, 0.85f, 0.9f, 1.0f});
    Button* click = button("clickAd", creative, {0.5f, 0.5f}, {0.0f, -50.0f}, {260.0f, 64.0f}, "Learn more",
                           Color{0.25f, 0.70f, 0.35f, 1.0f});

    // Added before the buttons are bound, since their listeners are methods of this component.
    auto* overlay = root->addComponent<AdOverlay>();
    if (rewarded) {
        // How much of the video is left, as players know it from video ads.
        GameObject* track = widget("AdProgressTrack", creative, {0.5f, 0.0f}, {0.0f, 6.0f}, {860.0f, 12.0f});
        track->addComponent<Image>()->color = Color{0.08f, 0.12f, 0.2f, 1.0f};
        GameObject* bar = widget("AdProgress", track, {0.5f, 0.5f}, {0.0f, 0.0f}, {860.0f, 12.0f}, true);
        auto* fill = bar->addComponent<Image>();
        fill->color = Color{1.0f, 0.85f, 0.3f, 1.0f};
        fill->filled = true;
        fill->setFillAmount(0.0f);
        overlay->progress_ = fill;
    }
    overlay->desc_ = std::move(desc);
    // Right-aligned beside the close button (which spans 15 to 145 px from the right), never under it.
    Text* count = label("AdCountdown", root, {1.0f, 1.0f}, {-350.0f, -45.0f}, {380.0f, 44.0f}, "", 28.0f);
    // The 380 px box centred 350 px from the right edge spans 160 to 540, which leaves 15 px
    // between the text and the button.
    count->alignment = 2;
    overlay->countdown_ = count;
    Button* close = button("closeAd", root, {1.0f, 1.0f}, {-80.0f, -45.0f}, {130.0f, 56.0f}, "Close",
                           Color{0.35f, 0.35f, 0.38f, 1.0f});
    close->onClick.add(overlay, &AdOverlay::closeAd);
    overlay->closeButton_ = close->gameObject();
    click->onClick.add(overlay, &AdOverlay::clickAd);
    Runtime::current().local<OverlayState>().open = overlay;
    // As on a phone, where the ad is an activity of its own: the game stands still under it.
    Runtime::current().loseFocus(FocusReason::FullScreenAd);
    Runtime::current().holdFocus(root);
    // Set once the focus is taken, so that giveBackFocus() returns it exactly once, with the same
    // reason.
    overlay->holdsFocus_ = true;
    // Sets the text and the close button before the first update(): with closeAfterSeconds above 0
    // the button starts hidden, with 0 it shows at once.
    overlay->refresh();
    return overlay;
}

AdOverlay* AdOverlay::current() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->local<OverlayState>().open.get() : nullptr;
}

float AdOverlay::secondsLeft() const { return std::max(0.0f, desc_.rewardSeconds - elapsed_); }

void AdOverlay::update() {
    if (closing_) return;
    // Ads run on real time: a paused game still plays its video.
    float dt = Time::unscaledDeltaTime();
    // A NaN step would stick in elapsed_ and make every later comparison false, so the close
    // button would not appear; an infinite one would earn the reward at once.
    if (std::isfinite(dt) && dt > 0.0f) elapsed_ += dt;
    if (!rewardDone_ && desc_.rewardSeconds > 0.0f && elapsed_ >= desc_.rewardSeconds) {
        // Set before the callback, so the reward is granted once and a callback that closes the ad
        // already reports it as watched.
        rewardDone_ = true;
        if (desc_.rewardEarned) desc_.rewardEarned();
    }
    refresh();
}

void AdOverlay::refresh() {
    if (Text* t = countdown_.get()) {
        if (desc_.rewardSeconds <= 0.0f) {
            t->setText("");
        } else if (rewardDone_) {
            t->setText("Reward earned");
        } else {
            // Rounded up, so the text does not reach 0 early: 29.9 s left reads "30 s" and 0.2 s
            // reads "1 s".
            t->setText("Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft()))) + " s");
        }
    }
    if (Image* p = progress_.get())
        p->setFillAmount(desc_.rewardSeconds > 0.0f ? elapsed_ / desc_.rewardSeconds : 1.0f);
    if (GameObject* c = closeButton_.get()) {
        bool show = elapsed_ >= desc_.closeAfterSeconds;
        // refresh() runs on every update, so the object is switched only when its state really
        // changes.
        if (c->activeSelf() != show) c->setActive(show);
    }
}

// Closes once; later calls return at the guard. With a 30 s reward and a button that appears after
// 5 s, closing at 12 s reports `watched` as false.
void AdOverlay::closeAd() {
    if (closing_) return;
    closing_ = true;
    bool watched = desc_.rewardSeconds <= 0.0f || rewardDone_;
    // Moved out of the component first, so the call below doesn't depend on the overlay that is
    // being destroyed.
    auto closed = std::move(desc_.closed);
    gameObject()->setActive(false);
    destroy(gameObject());
    // Comes before `closed`, so the caller's code runs with this ad's hold on the focus already
    // released.
    giveBackFocus();
    if (closed) closed(watched);
}

// Covers an overlay destroyed by some other path than closeAd(); after closeAd() the flag is
// already cleared and this does nothing.
void AdOverlay::onDestroy() { giveBackFocus(); }

void AdOverlay::giveBackFocus() {
    if (!holdsFocus_) return;
    holdsFocus_ = false;
    if (Runtime* rt = Runtime::currentOrNull()) rt->regainFocus(FocusReason::FullScreenAd);
}

void AdOverlay::clickAd() {
    if (!closing_ && desc_.clicked) desc_.clicked();
}

// ---- Banner objects ----

void BannerObjects::update(BannerView& view) {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return;
    auto& entries = rt->local<BannerState>().entries;
    auto& e = entries[view.id()];
    // A view not, or no longer, owned by a shared_ptr has an expired weak pointer; the one stored
    // earlier is then kept.
    if (!view.weak_from_this().expired()) e.view = view.weak_from_this();
    GameObject* g = e.object.get();
    // Built on the first update, and again if the object has gone while its entry remained. The 1
    // x 1 size is a placeholder that the layout below replaces.
    if (!g) {
        g = widget(view.name(), nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f});
        g->dontDestroyOnLoad();
        g->addComponent<Image>();
        auto* b = g->addComponent<Button>();
        // Captures the id rather than the view, so a tap after remove() finds no entry and is
        // ignored. The lock keeps the view alive for the length of the call.
        b->addListener([id = view.id()] {
            Runtime* r = Runtime::currentOrNull();
            if (!r) return;
            auto& es = r->local<BannerState>().entries;
            auto it = es.find(id);
            if (it == es.end()) return;
            if (auto v = it->second.view.lock()) AdsPlatform::current().backend().bannerTapped(*v);
        });
        Text* text = label("BannerText", g, {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, "", 22.0f,
                           Color{0.1f, 0.1f, 0.12f, 1.0f});
        text->gameObject()->getComponent<RectLayout>()->stretch = true;
        e.object = g;
    }
    auto* r = g->getComponent<RectLayout>();
    const Placement at = placement(view);
    r->anchor = at.anchor;
    r->offset = at.offset;
    r->size = at.size;
    // An empty view shows as a faint frame until its ad arrives.
    g->getComponent<Image>()->color =
        view.isLoaded() ? Color{0.98f, 0.80f, 0.32f, 1.0f} : Color{0.5f, 0.5f, 0.5f, 0.25f};
    for (const auto& child : g->children())
        if (auto* t = child->getComponent<Text>())
            t->setText(view.isLoaded() ? "AD  |  Haul further, earn more  |  " + view.unit() : "");
    // A destroyed view is only hidden here; its object and entry stay until remove().
    bool show = view.visible() && !view.destroyed();
    if (g->activeSelf() != show) g->setActive(show);
}

void BannerObjects::remove(uint64_t viewId) {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return;
    auto& entries = rt->local<BannerState>().entries;
    auto it = entries.find(viewId);
    if (it == entries.end()) return;
    if (GameObject* g = it->second.object.get()) {
        // Hidden first, so the banner is out of sight whenever the destruction takes effect.
        // Erasing the entry afterwards also silences its tap listener.
        g->setActive(false);
        destroy(g);
    }
    entries.erase(it);
}

// With a factor of 2, a 320 x 50 banner covers 640 x 100 reference pixels.
glm::vec2 BannerObjects::referenceSize(AdSize size) {
    return {static_cast<float>(size.width) * kPhoneToReference,
            static_cast<float>(size.height) * kPhoneToReference};
}

// The answer depends on the screen's shape, as sizes scale with its height alone. Two 320 x 50
// banners at TopLeft and TopRight meet at x = 640 on a 1280 x 720 screen, and the strict
// comparisons don't count touching edges; at 960 x 720 they span 0 to 640 and 320 to 960, and
// overlap.
bool BannerObjects::overlap(const BannerView& a, const BannerView& b) {
    const glm::vec2 screen = Input::screenSize();
    auto rectOf = [screen](const BannerView& v) {
        const Placement at = placement(v);
        return RectLayout::placed({{0.0f, 0.0f}, screen}, screen.y / RectLayout::kReference.y, at.anchor,
                                  at.offset, at.size);
    };
    const RectLayout::Rect ra = rectOf(a), rb = rectOf(b);
    return ra.min.x < rb.max.x && rb.min.x < ra.max.x && ra.min.y < rb.max.y && rb.min.y < ra.max.y;
}

// Looks up with find(), so asking about an unknown view doesn't create an entry as update() does.
GameObject* BannerObjects::objectOf(uint64_t viewId) {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return nullptr;
    auto& entries = rt->local<BannerState>().entries;
    auto it = entries.find(viewId);
    return it == entries.end() ? nullptr : it->second.object.get();
}

}  // namespace br
