#pragma once
// The look of every screen in one place: colours, font sizes, corner radius, spacing, icon size and the
// font files. Scene builders read the current theme when they build; the window reads it when it paints.
// A high-contrast variant (a setting, stored under "highContrast") trades the soft palette for black
// panels, white text and bright accents.

#include <string>
#include <vector>

#include "platform/core/color.h"

namespace br {

struct Theme {
    // Screens and panels.
    Color background{0.09f, 0.13f, 0.17f, 1.0f};
    Color panel{0.14f, 0.19f, 0.25f, 0.97f};
    Color panelEdge{0.32f, 0.42f, 0.52f, 1.0f};
    Color dim{0.02f, 0.03f, 0.05f, 0.80f};
    // Buttons and states.
    Color button{0.16f, 0.48f, 0.82f, 1.0f};
    Color accent{0.88f, 0.42f, 0.04f, 1.0f};
    Color chosen{0.18f, 0.56f, 0.24f, 1.0f};
    Color idle{0.36f, 0.40f, 0.46f, 1.0f};
    Color lock{0.04f, 0.05f, 0.07f, 0.78f};
    Color bar{0.98f, 0.76f, 0.18f, 1.0f};
    Color danger{0.86f, 0.24f, 0.20f, 1.0f};
    // Words.
    Color text{0.98f, 0.98f, 0.96f, 1.0f};
    Color textMuted{0.70f, 0.76f, 0.82f, 1.0f};
    // Currencies.
    Color coin{1.0f, 0.78f, 0.16f, 1.0f};
    Color gem{0.36f, 0.86f, 1.0f, 1.0f};
    // On-screen controls: a dark fill and a light outline read on snow and on sand alike.
    Color controlFill{0.05f, 0.07f, 0.10f, 0.62f};
    Color controlOutline{1.0f, 1.0f, 1.0f, 0.95f};

    // Font sizes in reference pixels (1280 x 720 screen).
    float fontTitle = 80.0f;
    float fontHeading = 44.0f;
    float fontButton = 28.0f;
    float fontBody = 26.0f;
    float fontSmall = 20.0f;
    /// Corner radius of buttons and panels, reference pixels.
    float cornerRadius = 14.0f;
    /// The gap between neighbouring widgets, reference pixels.
    float spacing = 16.0f;
    /// The side of an icon beside a caption or a counter, reference pixels.
    float iconSize = 40.0f;
    /// The width of outlines (panel edges, on-screen controls), reference pixels.
    float outline = 3.0f;
    bool highContrast = false;

    /// TrueType files tried in order; the first that loads is the font of every text.
    std::vector<std::string> fontFiles{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

    static Theme standard();
    static Theme highContrastVariant();
};

/// The theme of the live runtime (the standard one when there is none).
const Theme& theme();
/// Switches the live runtime's theme to the high-contrast variant or back; screens built afterwards
/// use it. Does not store the choice (see applyStoredTheme and storeHighContrast).
void setHighContrast(bool on);
/// Key of the stored high-contrast setting (integer 0 or 1).
inline constexpr const char* kHighContrastKey = "highContrast";
/// Applies the stored setting (any non-zero value is on).
void applyStoredTheme();
/// Stores the setting and applies it.
void storeHighContrast(bool on);

}  // namespace br
