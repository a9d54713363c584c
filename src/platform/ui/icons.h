#pragma once
// The icon set, drawn in code as vector shapes: no picture files. An `Image` or `RawImage` names its
// icon in `sprite`; the window paints the shapes across the widget's rect, tinted by its colour.
// Coordinates are in a unit square: (-1,-1) bottom-left to (1,1) top-right.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/color.h"

namespace br {

struct IconShape {
    enum class Kind {
        Disc,    // filled circle at points[0], `radius`
        Ring,    // circle outline at points[0], `radius`, `width`
        Arc,     // outline from angle `from` to `to` (radians, counter-clockwise from +x) at points[0]
        Fill,    // filled polygon; star-shaped around its centroid (a star, a gear, a house)
        Stroke,  // polyline of `width`, closed when `closed`
    };
    Kind kind = Kind::Fill;
    std::vector<glm::vec2> points;
    float radius = 0.0f;
    float width = 0.0f;
    float from = 0.0f, to = 0.0f;
    bool closed = false;
    /// Multiplied by the widget's colour when painted.
    Color color = Color::white();
};

struct IconDrawing {
    std::string_view name;
    std::vector<IconShape> shapes;
};

/// The icon called `name`, or null for a name that is not in the set (the caller then draws its plain
/// rect). The drawing lives as long as the process.
const IconDrawing* iconByName(std::string_view name);
/// Every icon name, in a stable order.
std::vector<std::string_view> iconNames();

}  // namespace br
