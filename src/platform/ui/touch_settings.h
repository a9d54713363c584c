#pragma once
// Settings the player sets with the settings panel's sliders, each declared once here with its key,
// default and range, and kept in the preference store: the on-screen driving controls' size and
// opacity, and the floor of the 3D scene's resolution.

namespace br {

namespace touch {

/// Key of the size factor of the controls (float), its default and range.
inline constexpr const char* kSizeKey = "touchSize";
inline constexpr float kSizeDefault = 1.0f, kSizeMin = 0.75f, kSizeMax = 1.3f;
/// Key of the opacity of the controls (float, 0..1), its default and range.
inline constexpr const char* kOpacityKey = "touchOpacity";
inline constexpr float kOpacityDefault = 0.85f, kOpacityMin = 0.3f, kOpacityMax = 1.0f;

/// The stored size factor, clamped to its range (the default when unset or not a number).
float size();
/// The stored opacity, clamped to its range (the default when unset or not a number).
float opacity();
/// Store a new value (clamped).
void setSize(float factor);
void setOpacity(float alpha);

}  // namespace touch

namespace display {

/// Key of the lowest share of each axis of the screen's resolution the 3D scene may drop to while it
/// holds the frame rate (float): from half the pixels each way (the default) to never lower (1).
inline constexpr const char* kRenderScaleFloorKey = "renderScaleFloor";
inline constexpr float kRenderScaleFloorDefault = 0.5f, kRenderScaleFloorMin = 0.5f,
                       kRenderScaleFloorMax = 1.0f;

/// The stored floor, clamped to its range (the default when unset or not a number).
float renderScaleFloor();
/// Store a new floor (clamped).
void setRenderScaleFloor(float floor);

}  // namespace display

}  // namespace br
