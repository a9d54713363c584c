#pragma once
// How each kind of world looks and what grows in it: sky gradient, fog, sun, ambient light, the colour of
// each surface on the ground, what river banks are made of, and which props the world scatters by default.

#include <array>
#include <glm/glm.hpp>

#include "platform/core/color.h"
#include "platform/physics/surface.h"
#include "platform/world/world_desc.h"

namespace br {

struct Environment {
    EnvironmentKind kind = EnvironmentKind::Countryside;
    Color skyTop, skyHorizon;
    Color fog;
    /// Fog starts at this share of the draw distance and is full at the draw distance.
    float fogStart = 0.45f;
    /// Sun: pitch and yaw of the direction it shines along (degrees, as a Light's euler angles).
    glm::vec2 sunAngles{50.0f, -30.0f};
    Color sun, ambient;
    /// Ground colour by surface kind.
    std::array<Color, kSurfaceKindCount> ground;
    /// Tint of the highest ground (snow caps, bleached sand); blended in over the top fifth of the heights.
    Color peak;
    /// What lake shores and river banks are made of.
    SurfaceKind bank = SurfaceKind::Mud;
    /// Steep ground shows this surface.
    SurfaceKind steep = SurfaceKind::Gravel;
    Color water;
};

/// The look of a kind (a table in environment.cpp).
const Environment& environmentOf(EnvironmentKind kind);

}  // namespace br
