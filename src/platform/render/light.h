#pragma once
// A directional light: it shines along its object's forward (+Z) axis. The window lights the scene with
// the first active one; without any, a default light from above is used.

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace br {

class Light : public Component {
  public:
    Color color = Color::white();
    /// Multiplies the colour; 0 leaves only the ambient light.
    float intensity = 1.0f;
    /// Light that reaches every surface regardless of direction.
    Color ambient{0.35f, 0.37f, 0.42f, 1.0f};
};

}  // namespace br
