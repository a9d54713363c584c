#pragma once
// The on-screen driving controls' size and opacity: settings the player sets in the settings panel,
// each declared once here with its key, default and range, and kept in the preference store.

namespace br::touch {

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

}  // namespace br::touch
