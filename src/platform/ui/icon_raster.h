#pragma once
// The icon set's shapes painted into pixels without a GPU, for the pictures that stand outside the game's
// frames: the web page's installable icons (made when the page is built) and the window's icon.

#include <cstdint>
#include <vector>

#include "platform/ui/icons.h"

namespace br {

/// `size` x `size` straight-alpha RGBA pixels, top row first.
struct IconPixels {
    int size = 0;
    std::vector<uint8_t> rgba;
};

/// Paints `icon` over `into`, filling the square between `lo` and `hi` (pixels, y down), tinted by
/// `tint`; edges are anti-aliased (4 x 4 samples a pixel).
void paintIcon(IconPixels& into, const IconDrawing& icon, float lo, float hi, Color tint);

/// The game's own icon: the steering wheel on the accent disc, on the theme's background. `maskable`
/// fills the whole square (a launcher cuts its own shape and keeps the middle 80 %); otherwise the
/// background is a rounded square and the corners stay transparent.
IconPixels appIcon(int size, bool maskable);

}  // namespace br
