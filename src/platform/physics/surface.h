#pragma once
// What a tyre drives on. The tyre model reads the record under each wheel every step, so content names
// surfaces instead of numbers, and mud, sand, snow and ice drive differently without game code knowing.

#include <array>
#include <optional>
#include <string_view>

namespace br {

enum class SurfaceKind { Asphalt, Dirt, Gravel, Grass, Mud, Sand, Snow, Ice };

inline constexpr int kSurfaceKindCount = 8;

/// One surface's physical record.
struct Surface {
    SurfaceKind kind = SurfaceKind::Asphalt;
    std::string_view name = "asphalt";
    /// Multiplier of the tyre's peak friction (dry asphalt is 1).
    float grip = 1.0f;
    /// Rolling-resistance coefficient: resisting force = coefficient x the wheel's normal load.
    float rollingResistance = 0.015f;
    /// How far a loaded tyre sinks in, metres (soft ground drags and hides part of the tyre).
    float sinking = 0.0f;
    /// Height and length of the surface's bumps, metres (0 amplitude: smooth).
    float bumpAmplitude = 0.0f;
    float bumpWavelength = 1.0f;
};

/// The record of a kind (a table in surface.cpp).
const Surface& surfaceOf(SurfaceKind kind);
/// The kind named by a lower-case name ("asphalt", "dirt", "gravel", "grass", "mud", "sand", "snow",
/// "ice"), or nothing.
std::optional<SurfaceKind> surfaceByName(std::string_view name);

}  // namespace br
