#pragma once
// The interface layer as the window sees it each frame: every active widget with its rect on the screen,
// in drawing order (hierarchy order, later siblings on top), and where a pointer lands on it. Kept free
// of SDL, OpenGL and ImGui so hit testing can be checked without a window.
//
// A pointer press lands on the topmost hit target under it: a visible image (alpha > 0) or a button's
// rect. A press that lands on a button (or on an image inside one) is the interface's and never reaches
// Input; its release over the same button clicks it. A press on an image of no button (a panel, or the
// on-screen pedals that the car input reads from Input's touches and mouse) goes on to Input, but never
// to a button hidden beneath. Texts do not stop the pointer, so a label never hides what is under it.
// A press on a slider is the interface's too: the slider follows the pointer until it goes up.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/services/spin_wheel.h"
#include "platform/ui/icons.h"
#include "platform/ui/widgets.h"

namespace br {

class GameObject;

struct WidgetItem {
    enum class Kind { Image, RawImage, Text, Wheel };
    Kind kind = Kind::Image;
    /// Screen pixels, origin bottom-left; for a filled image only the filled part.
    RectLayout::Rect rect;
    Color color;
    /// Text only: the string, its size in screen pixels and alignment (0 left, 1 centre, 2 right).
    std::string text;
    float fontSize = 0.0f;
    int alignment = 1;
    /// The button this widget belongs to (on its object or an ancestor), for hover and press tints.
    Handle<Button> button;
    /// Drawn with fully rounded ends (a slider's track and handle).
    bool rounded = false;
    /// RawImage only: the picture drawn across the rect (null: the colour alone).
    std::shared_ptr<const Texture> texture;
    /// Wheel only: the prize wheel drawn as slices in the rect.
    Handle<SpinWheel> wheel{};
    /// Image and RawImage: the icon drawn instead of the plain rect (null: the rect).
    const IconDrawing* icon = nullptr;
    /// Corner radius in screen pixels (ignored when `rounded` or `round`).
    float corner = 0.0f;
    /// Drawn as an ellipse filling the rect.
    bool round = false;
    /// Outline width in screen pixels (0: none) and its colour.
    float outline = 0.0f;
    Color outlineColor;

    bool operator==(const WidgetItem&) const = default;
};

class WidgetLayer {
  public:
    /// Collects every enabled widget on an active object that has a RectLayout, for a screen of
    /// `screen` pixels. Call once per frame before drawing and hit testing.
    void collect(glm::vec2 screen);
    const std::vector<WidgetItem>& items() const { return items_; }
    glm::vec2 screen() const { return screen_; }

    /// True when a point (screen pixels, origin bottom-left) is over a hit target.
    bool covers(glm::vec2 point) const;
    /// The button a press at `point` would go to, or null (nothing there, or an image that is no button).
    Button* buttonAt(glm::vec2 point) const;

    /// A pointer (mouse button or finger, by id) went down. Returns true when it landed on a button: the
    /// pointer then belongs to the interface until it goes up. False: the press is Input's.
    bool pointerDown(int pointer, glm::vec2 point);
    /// The pointer moved to `point`: a slider it went down on follows it.
    void pointerMove(int pointer, glm::vec2 point);
    /// The pointer went up: clicks the button it went down on if it is still over it. Returns true when
    /// the pointer belonged to the interface.
    bool pointerUp(int pointer, glm::vec2 point);
    /// True while the interface holds the pointer.
    bool holds(int pointer) const { return pressed_.count(pointer) != 0; }
    /// True while some pointer that went down on `button` is held.
    bool isPressed(const Button* button) const;
    /// Drops every held pointer without clicking (window focus lost).
    void cancelPointers() { pressed_.clear(); }

  private:
    struct Target {
        RectLayout::Rect rect;
        Handle<Button> button;
        Handle<Slider> slider;
    };
    struct Press {
        Handle<Button> button;
        Handle<Slider> slider;
        RectLayout::Rect track;  // the slider's rect when the press began
    };
    const Target* targetAt(glm::vec2 point) const;
    /// What the ancestors' motion does to a widget: screen points map to p * scale + shift, colours
    /// fade by alpha and brighten by highlight.
    struct Motion {
        float scale = 1.0f;
        glm::vec2 shift{0.0f};
        float alpha = 1.0f;
        float highlight = 0.0f;
    };
    void visit(GameObject* g, Motion motion);
    void addSlider(Slider& s, const RectLayout::Rect& rect, const Motion& motion);

    glm::vec2 screen_{RectLayout::kReference};
    std::vector<WidgetItem> items_;
    std::vector<Target> targets_;
    std::map<int, Press> pressed_;
};

}  // namespace br
