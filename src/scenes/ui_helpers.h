#pragma once
// Widget building blocks for the scene builders: every widget gets a RectLayout so the window can draw
// it; buttons are an Image background with a Text caption child; panels are Images.

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/ads/ad_types.h"
#include "platform/core/color.h"
#include "platform/core/game_object.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

namespace br::ui {

/// Where a widget sits inside its parent's rect (see RectLayout): anchor 0..1, offset and size in
/// reference pixels.
struct Place {
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f, 30.0f};
};

/// A place centred on `anchor` of the parent, moved by `offset`.
inline Place at(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) { return {anchor, offset, size}; }
/// A place centred in the parent, moved by `offset`.
inline Place centred(glm::vec2 offset, glm::vec2 size) { return {{0.5f, 0.5f}, offset, size}; }

/// The bands where banners can show, in reference pixels by the game's dp scale (360 dp to the screen's
/// height, so they keep their share of the height on every screen): the small banners (320 x 50 dp) at
/// the top and bottom centre (ads.json's banner1 and banner2), the medium rectangle (300 x 250 dp) at the
/// bottom left. Screens keep their controls, titles and counters out of them.
inline constexpr float kDpToReference = RectLayout::kReference.y / 360.0f;
inline constexpr glm::vec2 kSmallBand{AdSize::banner().width * kDpToReference,
                                      AdSize::banner().height* kDpToReference};
inline constexpr glm::vec2 kMediumBand{AdSize::mediumRectangle().width * kDpToReference,
                                       AdSize::mediumRectangle().height* kDpToReference};

namespace colors {
/// A colour of the current theme, read when used (so a screen built after the high-contrast setting
/// changed shows it).
struct ThemeColor {
    Color Theme::*field;
    operator Color() const { return theme().*field; }
};
inline constexpr ThemeColor background{&Theme::background};
inline constexpr ThemeColor panel{&Theme::panel};
inline constexpr ThemeColor button{&Theme::button};
inline constexpr ThemeColor accent{&Theme::accent};
inline constexpr ThemeColor chosen{&Theme::chosen};
inline constexpr ThemeColor idle{&Theme::idle};
inline constexpr ThemeColor lock{&Theme::lock};
inline constexpr ThemeColor bar{&Theme::bar};
inline constexpr ThemeColor dim{&Theme::dim};
inline constexpr ThemeColor danger{&Theme::danger};
inline constexpr ThemeColor text{&Theme::text};
inline constexpr ThemeColor textMuted{&Theme::textMuted};
inline constexpr ThemeColor coin{&Theme::coin};
inline constexpr ThemeColor gem{&Theme::gem};
}  // namespace colors

/// An object with a RectLayout at `place` under `parent` (the root of the scene being built when null).
GameObject* widget(std::string name, GameObject* parent, const Place& place);
/// An object whose RectLayout fills its parent's rect.
GameObject* fullWidget(std::string name, GameObject* parent);

/// A panel: a widget with an Image of `color`.
GameObject* panel(std::string name, GameObject* parent, const Place& place, Color color = colors::panel);
/// A panel that fills its parent's rect.
GameObject* fullPanel(std::string name, GameObject* parent, Color color = colors::panel);

/// A text label in the theme's text colour; `fontSize` in reference pixels (0: the theme's body size).
Text* label(std::string name, GameObject* parent, const Place& place, std::string text,
            float fontSize = 28.0f);

/// An icon of the set (platform/ui/icons.h) by name, drawn in a widget at `place`, tinted by `tint`.
Image* icon(std::string name, GameObject* parent, const Place& place, std::string iconName,
            Color tint = Color::white());

/// A button: Image background of `color`, a Text child "Caption" that fills it, a ButtonMotion for the
/// press, and `onClick` (when set) as its first listener. Returns the Button; its object carries `name`.
Button* button(std::string name, GameObject* parent, const Place& place, std::string caption,
               std::function<void()> onClick = {}, Color color = colors::button);

/// A counter badge (a dark pill named `name`) with the icon `iconName` at its left and the number in a
/// Text named `textName` beside it, which counts up to new values (CountUp). Returns the Text.
Text* counter(std::string name, GameObject* parent, const Place& place, std::string iconName,
              std::string textName, float fontSize = 30.0f);

/// A row of `count` stars ("Star1", ...) in a widget at `place` that pop in one after another each time
/// the row becomes active (on unscaled time, so also on a paused result panel).
GameObject* starRow(std::string name, GameObject* parent, const Place& place, int count = 3);

/// A button as above with the icon `iconName` ("Icon") at its left and the caption beside it; with an
/// empty caption the icon alone fills its middle.
Button* iconButton(std::string name, GameObject* parent, const Place& place, std::string caption,
                   std::string iconName, std::function<void()> onClick = {}, Color color = colors::button);

/// Adds `op` of `target` to the button's click event with its (target, operation) identity.
template <class T>
void bind(Button* b, T* target, void (T::*op)()) {
    b->onClick.add(target, op);
}

/// An inactive full-screen loading screen under `parent`: a FakeLoadingScene that loads `sceneName`
/// when its bar ("filBar") is full and shows the percentage in "LoadingCountTEXT".
GameObject* loadingScreen(std::string name, GameObject* parent, std::string sceneName);

/// A full-screen backdrop named `name` that dims what lies under it, with a centred box of `size`
/// that holds the dialogue's widgets. Returns the box; the backdrop is its parent.
GameObject* dialogue(std::string name, GameObject* parent, glm::vec2 size);
/// As `dialogue`, for a panel that carries the medium banner (bottom left while the panel is open): the
/// box stands centred in the part of the screen right of the banner, so the banner covers none of it
/// on a 16:9 screen or a wider one. `size` at most 640 wide keeps it on a 1280 x 720 screen.
GameObject* dialogueBesideBanner(std::string name, GameObject* parent, glm::vec2 size);

/// A button listener that deactivates `panel` (panels close through their own buttons).
std::function<void()> closes(GameObject* panel);
/// A button listener that deactivates `from` and activates `to`.
std::function<void()> switches(GameObject* from, GameObject* to);

/// What keeps the window from drawing the active widgets under `root` as they are meant: a widget
/// without a RectLayout, a widget outside its parent's rect, two active sibling widgets that overlap
/// (widgets that fill their parent are overlays and may), a button without an Image or a caption.
/// One line per problem; empty when the layout is sound.
std::vector<std::string> layoutProblems(GameObject* root);

}  // namespace br::ui
