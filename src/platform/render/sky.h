#pragma once
// The sky and the air of a scene: a gradient from the horizon to the top of the sky, and distance fog
// towards the fog colour. The window uses the first active one; without it the camera's background
// colour fills the screen and nothing fades.

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace br {

class Sky : public Component {
  public:
    Color top{0.30f, 0.52f, 0.85f, 1.0f};
    Color horizon{0.74f, 0.84f, 0.93f, 1.0f};
    Color fog{0.72f, 0.80f, 0.88f, 1.0f};
    /// Fog begins at this share of the draw distance and is complete at the draw distance (0..1).
    float fogStart = 0.45f;
    /// The farthest the camera sees at the highest quality, metres; lower qualities see less.
    float drawDistance = 600.0f;
};

}  // namespace br
