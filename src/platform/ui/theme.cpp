/*
 * Keeps one theme per runtime and replaces it as a whole when high contrast is switched. The
 * stored setting and the live theme are separate: applyStoredTheme carries the first into the
 * second, and storeHighContrast changes both. With no runtime the setters do nothing and readers
 * get a constant standard theme.
 */
#include "platform/ui/theme.h"

#include "platform/core/runtime.h"

namespace br {
namespace {
struct ThemeSlot {
    Theme theme = Theme::standard();
};
}  // namespace

Theme Theme::standard() { return Theme{}; }

// Starts from the standard theme, so whatever is not set here, such as the coin and gem colours or
// the title size, is the same in both.
Theme Theme::highContrastVariant() {
    Theme t;
    t.highContrast = true;
    t.background = {0.0f, 0.0f, 0.0f, 1.0f};
    t.panel = {0.02f, 0.02f, 0.02f, 1.0f};
    t.panelEdge = {1.0f, 1.0f, 1.0f, 1.0f};
    t.dim = {0.0f, 0.0f, 0.0f, 0.92f};
    t.button = {0.0f, 0.30f, 0.75f, 1.0f};
    t.accent = {0.70f, 0.28f, 0.0f, 1.0f};
    t.chosen = {0.0f, 0.50f, 0.10f, 1.0f};
    t.idle = {0.22f, 0.22f, 0.22f, 1.0f};
    t.lock = {0.0f, 0.0f, 0.0f, 0.90f};
    t.bar = {1.0f, 0.90f, 0.0f, 1.0f};
    t.danger = {0.75f, 0.0f, 0.0f, 1.0f};
    t.text = {1.0f, 1.0f, 1.0f, 1.0f};
    t.textMuted = {0.92f, 0.92f, 0.92f, 1.0f};
    t.controlFill = {0.0f, 0.0f, 0.0f, 0.85f};
    t.controlOutline = {1.0f, 1.0f, 0.0f, 1.0f};
    t.outline = 4.0f;
    t.fontBody = 28.0f;
    t.fontSmall = 22.0f;
    return t;
}

const Theme& theme() {
    static const Theme fallback = Theme::standard();
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->local<ThemeSlot>().theme : fallback;
}

void setHighContrast(bool on) {
    if (Runtime* rt = Runtime::currentOrNull())
        rt->local<ThemeSlot>().theme = on ? Theme::highContrastVariant() : Theme::standard();
}

// A setting that was never stored reads as 0, which selects the standard theme.
void applyStoredTheme() {
    if (Runtime* rt = Runtime::currentOrNull()) setHighContrast(rt->prefs().getInt(kHighContrastKey, 0) != 0);
}

void storeHighContrast(bool on) {
    if (Runtime* rt = Runtime::currentOrNull()) {
        rt->prefs().setInt(kHighContrastKey, on ? 1 : 0);
        setHighContrast(on);
    }
}

}  // namespace br
