/*
 * Builds the look of each kind of world and hands it out by reference. The countryside is filled
 * in from scratch; the other builders start from a copy of it and overwrite what differs, so a
 * change to a countryside colour also reaches the kinds that leave that colour alone. The finished
 * looks sit in one table that is filled at the first lookup and read by the number of the kind.
 */
#include "platform/world/environment.h"

namespace br {
namespace {

constexpr Color rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Ground colours in surface order: asphalt, dirt, gravel, grass, mud, sand, snow, ice.
Environment countryside() {
    // `fogStart` and `steep` are not set here, so the defaults of the struct (0.45 and gravel)
    // hold, and the copies inherit them too.
    Environment e;
    e.kind = EnvironmentKind::Countryside;
    e.skyTop = rgb(0.30f, 0.52f, 0.85f);
    e.skyHorizon = rgb(0.74f, 0.84f, 0.93f);
    e.fog = rgb(0.72f, 0.80f, 0.88f);
    e.sunAngles = {48.0f, -35.0f};
    e.sun = rgb(1.00f, 0.95f, 0.85f);
    e.ambient = rgb(0.36f, 0.40f, 0.46f);
    // Filled by position, so a new or moved surface kind needs its colour at the matching place
    // here.
    e.ground = {rgb(0.23f, 0.23f, 0.25f), rgb(0.48f, 0.36f, 0.24f), rgb(0.52f, 0.50f, 0.46f),
                rgb(0.30f, 0.48f, 0.20f), rgb(0.30f, 0.22f, 0.14f), rgb(0.80f, 0.72f, 0.52f),
                rgb(0.92f, 0.94f, 0.97f), rgb(0.70f, 0.82f, 0.90f)};
    e.peak = rgb(0.42f, 0.46f, 0.30f);
    e.bank = SurfaceKind::Mud;
    e.water = {0.20f, 0.38f, 0.48f, 0.72f};
    return e;
}

Environment jungle() {
    Environment e = countryside();
    e.kind = EnvironmentKind::Jungle;
    e.skyTop = rgb(0.36f, 0.58f, 0.78f);
    e.skyHorizon = rgb(0.78f, 0.86f, 0.84f);
    e.fog = rgb(0.62f, 0.72f, 0.66f);
    e.fogStart = 0.25f;
    e.sunAngles = {60.0f, 20.0f};
    e.sun = rgb(1.00f, 0.97f, 0.88f);
    e.ambient = rgb(0.34f, 0.40f, 0.36f);
    // Single colours are replaced by surface kind, which leaves the rest of the countryside's
    // ground as it was.
    e.ground[static_cast<int>(SurfaceKind::Grass)] = rgb(0.18f, 0.42f, 0.14f);
    e.ground[static_cast<int>(SurfaceKind::Dirt)] = rgb(0.50f, 0.30f, 0.18f);
    e.ground[static_cast<int>(SurfaceKind::Mud)] = rgb(0.32f, 0.22f, 0.12f);
    e.peak = rgb(0.14f, 0.34f, 0.12f);
    e.water = {0.22f, 0.36f, 0.26f, 0.78f};
    return e;
}

Environment raceTrack() {
    Environment e = countryside();
    e.kind = EnvironmentKind::RaceTrack;
    e.skyTop = rgb(0.22f, 0.46f, 0.86f);
    e.skyHorizon = rgb(0.70f, 0.82f, 0.95f);
    e.fog = rgb(0.70f, 0.80f, 0.92f);
    e.fogStart = 0.6f;
    e.sunAngles = {42.0f, 120.0f};
    e.ground[static_cast<int>(SurfaceKind::Grass)] = rgb(0.28f, 0.52f, 0.22f);
    e.peak = rgb(0.36f, 0.50f, 0.28f);
    // Sun colour, ambient light and water stay those of the countryside.
    e.bank = SurfaceKind::Gravel;
    return e;
}

Environment desert() {
    Environment e = countryside();
    e.kind = EnvironmentKind::Desert;
    e.skyTop = rgb(0.34f, 0.56f, 0.86f);
    e.skyHorizon = rgb(0.90f, 0.84f, 0.72f);
    e.fog = rgb(0.88f, 0.80f, 0.66f);
    e.fogStart = 0.35f;
    e.sunAngles = {62.0f, -60.0f};
    e.sun = rgb(1.00f, 0.96f, 0.88f);
    e.ambient = rgb(0.46f, 0.45f, 0.44f);
    e.ground[static_cast<int>(SurfaceKind::Sand)] = rgb(0.80f, 0.70f, 0.52f);
    e.ground[static_cast<int>(SurfaceKind::Dirt)] = rgb(0.64f, 0.50f, 0.36f);
    e.ground[static_cast<int>(SurfaceKind::Gravel)] = rgb(0.60f, 0.54f, 0.46f);
    e.peak = rgb(0.76f, 0.60f, 0.46f);
    e.bank = SurfaceKind::Sand;
    e.steep = SurfaceKind::Dirt;
    e.water = {0.16f, 0.46f, 0.52f, 0.70f};
    return e;
}

Environment snow() {
    Environment e = countryside();
    e.kind = EnvironmentKind::Snow;
    e.skyTop = rgb(0.46f, 0.60f, 0.78f);
    e.skyHorizon = rgb(0.86f, 0.89f, 0.93f);
    e.fog = rgb(0.84f, 0.87f, 0.91f);
    e.fogStart = 0.3f;
    e.sunAngles = {28.0f, 150.0f};
    e.sun = rgb(1.00f, 0.92f, 0.84f);
    e.ambient = rgb(0.46f, 0.50f, 0.58f);
    e.ground[static_cast<int>(SurfaceKind::Gravel)] = rgb(0.46f, 0.46f, 0.48f);
    e.peak = rgb(0.97f, 0.98f, 1.00f);
    e.bank = SurfaceKind::Gravel;
    e.water = {0.26f, 0.40f, 0.52f, 0.76f};
    return e;
}

}  // namespace

const Environment& environmentOf(EnvironmentKind kind) {
    // The rows must follow the order of `EnvironmentKind`, since its number is the index. Being
    // static, they are built once and the returned references stay valid.
    static const Environment kTable[] = {countryside(), jungle(), raceTrack(), desert(), snow()};
    const auto i = static_cast<size_t>(kind);
    // A number past the table gives the countryside rather than a read out of bounds.
    return i < std::size(kTable) ? kTable[i] : kTable[0];
}

}  // namespace br
