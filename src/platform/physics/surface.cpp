#include "platform/physics/surface.h"

namespace br {

namespace {

// Grip, rolling resistance, sinking, bump amplitude and wavelength. Rough figures from tyre-on-ground
// tables: loose and soft ground grips less and resists more, ice barely grips at all.
constexpr std::array<Surface, kSurfaceKindCount> kSurfaces{{
    {SurfaceKind::Asphalt, "asphalt", 1.00f, 0.015f, 0.00f, 0.000f, 1.0f},
    {SurfaceKind::Dirt, "dirt", 0.75f, 0.040f, 0.01f, 0.020f, 2.0f},
    {SurfaceKind::Gravel, "gravel", 0.65f, 0.050f, 0.02f, 0.015f, 0.8f},
    {SurfaceKind::Grass, "grass", 0.60f, 0.060f, 0.02f, 0.025f, 1.5f},
    {SurfaceKind::Mud, "mud", 0.45f, 0.130f, 0.08f, 0.030f, 1.2f},
    {SurfaceKind::Sand, "sand", 0.55f, 0.100f, 0.06f, 0.020f, 3.0f},
    {SurfaceKind::Snow, "snow", 0.35f, 0.080f, 0.05f, 0.010f, 2.0f},
    {SurfaceKind::Ice, "ice", 0.10f, 0.010f, 0.00f, 0.000f, 1.0f},
}};

}  // namespace

const Surface& surfaceOf(SurfaceKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kSurfaces.size() ? kSurfaces[i] : kSurfaces[0];
}

std::optional<SurfaceKind> surfaceByName(std::string_view name) {
    for (const Surface& s : kSurfaces) {
        if (s.name == name) return s.kind;
    }
    return std::nullopt;
}

}  // namespace br
