#pragma once
// UI widgets. Each is a component; the window draws the active ones by their RectLayout, in hierarchy
// order (later siblings on top).

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/render/texture.h"

namespace br {

/// Where a widget sits: `anchor` is a point of the parent rect (0..1 on each axis, (0,0) bottom-left),
/// `offset` moves the widget's centre from that point and `size` is its width and height, both in pixels
/// of the 1280 x 720 reference screen. The parent rect is the nearest ancestor's RectLayout, else the screen.
class RectLayout : public Component {
  public:
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f, 30.0f};
    /// Fill the parent rect instead (anchor, offset and size are ignored).
    bool stretch = false;
    /// Motion, as drawn only (layout, tests and the automation driver see the rect above): the widget and
    /// its children are scaled by `visualScale` about the widget's centre, their colours' alpha multiplied
    /// by `alpha` and mixed toward white by `highlight` (0..1).
    float visualScale = 1.0f;
    float alpha = 1.0f;
    float highlight = 0.0f;
    /// On a root object: roots are drawn (and take the pointer) in rising order, those of equal order in
    /// hierarchy order. Full-screen ads and the consent form stand above everything, banners included.
    int sortingOrder = 0;
    static constexpr int kAboveEverything = 100;

    struct Rect {
        glm::vec2 min{0.0f}, max{0.0f};
        glm::vec2 center() const { return (min + max) * 0.5f; }
        glm::vec2 extent() const { return max - min; }
        bool contains(glm::vec2 p) const {
            return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
        }
        bool operator==(const Rect&) const = default;
    };
    static constexpr glm::vec2 kReference{1280.0f, 720.0f};
    /// The rect in reference pixels.
    Rect referenceRect() const;
    /// The rect on a screen of the given size: anchors follow the screen, pixels scale with its height.
    Rect screenRect(glm::vec2 screen) const;
    /// Where a rect of these anchor, offset and size (reference pixels) lies in `parent`, pixels scaled
    /// by `scale`: what screenRect does for a widget, for a rect no widget has yet.
    static Rect placed(const Rect& parent, float scale, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size);
};

class Text : public Component {
  public:
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    Color color = Color::white();
    /// Font size in reference pixels.
    float fontSize = 24.0f;
    /// 0 left, 1 centre, 2 right.
    int alignment = 1;

  private:
    std::string text_;
};

class Image : public Component {
  public:
    float fillAmount() const { return fill_; }
    /// Clamped to 0..1 (NaN reads as 0).
    void setFillAmount(float f);
    Color color = Color::white();
    /// Horizontal fill from the left (bars); otherwise the image shows whole at any fill of 1.
    bool filled = false;
    /// Name of an icon of the set (platform/ui/icons.h) drawn in place of the plain rect, tinted by
    /// `color`; a name not in the set draws the plain rect.
    std::string sprite;
    /// An outline of this width (reference pixels, 0: none) and colour around the rect.
    float outline = 0.0f;
    Color outlineColor = Color::white();
    /// Drawn as an ellipse (round controls, badges) instead of a rect.
    bool round = false;

  private:
    float fill_ = 1.0f;
};

class RawImage : public Component {
  public:
    /// The picture drawn across the widget's rect, tinted by `color`; null draws the colour only.
    std::shared_ptr<const Texture> texture;
    Color color = Color::white();
    /// With no texture: the icon of the set drawn instead (see Image::sprite).
    std::string sprite;
};

class Button : public Component {
  public:
    bool interactable = true;
    /// Listeners, called in order on every click.
    Event<> onClick;
    /// A click as the player makes one: does nothing (and returns false) when the button is disabled,
    /// not interactable, or its object is inactive.
    bool click();
    /// Convenience: adds a listener without identity (cannot be removed one by one).
    void addListener(std::function<void()> fn) { onClick.add(this, std::move(fn), listeners_++); }
    void removeAllListeners() { onClick.clear(); }
    /// Clicks so far (for the press motion).
    std::uint64_t clicks() const { return clicks_; }

  private:
    int listeners_ = 0;
    std::uint64_t clicks_ = 0;
};

/// A value picked along a horizontal track by dragging its handle (mouse or finger) or by the automation
/// driver. The window draws the track, the filled part and the handle from the object's RectLayout.
class Slider : public Component {
  public:
    /// The range; a reversed or NaN range reads as its nearest sane form (min <= max).
    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Snap to whole numbers (steps of 1 within the range).
    bool wholeNumbers = false;
    bool interactable = true;
    Color trackColor{0.42f, 0.44f, 0.48f, 0.95f};
    Color fillColor{0.98f, 0.72f, 0.16f, 1.0f};
    Color handleColor = Color::white();

    float value() const { return value_; }
    /// Sets the value, clamped to the range (NaN reads as the minimum); listeners hear it when it changed.
    void setValue(float v);
    /// The same without telling listeners (a panel showing a stored value).
    void setValueWithoutNotify(float v);
    /// 0 at the minimum, 1 at the maximum (0 on an empty range).
    float normalizedValue() const;
    void setNormalizedValue(float t);
    /// A drag as the player makes one, to `t` along the track (0 left end, 1 right end): does nothing (and
    /// returns false) when the slider is disabled, not interactable, or its object is inactive.
    bool drag(float t);

    /// Listeners, called in order with the new value on every change.
    Event<float> onValueChanged;
    void addListener(std::function<void(float)> fn) { onValueChanged.add(this, std::move(fn), listeners_++); }

  private:
    float clampToRange(float v) const;

    float value_ = 0.0f;
    int listeners_ = 0;
};

}  // namespace br
