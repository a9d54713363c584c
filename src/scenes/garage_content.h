#pragma once
// What the garage sells and what the prize wheel pays (content/garage.json): the paint palette, the tyre,
// spoiler and decal variants every vehicle model carries, and the wheel's prize pieces.

#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/services/spin_wheel.h"
#include "platform/vehicles/vehicle_builder.h"
#include "scenes/content.h"

namespace br {

/// A spoiler or decal design, fitted to each vehicle's shape by the model builder.
struct GarageStyle {
    enum class Kind { Lip, Wing, Roof, Stripes, Number, Flames };
    std::string name;
    Kind kind = Kind::Lip;
    Color color = Color::white();
};

struct GarageContent {
    static constexpr size_t kMinPaints = 5, kMaxPaints = 12;
    static constexpr size_t kTyres = 4, kSpoilers = 3, kDecals = 3;
    static constexpr size_t kMinPrizes = 2, kMaxPrizes = 12;

    /// Entry 0 stands for each vehicle's factory paint.
    std::vector<Color> palette;
    std::vector<TyreLook> tyres;
    std::vector<GarageStyle> spoilers;
    std::vector<GarageStyle> decals;
    float spinSeconds = 4.0f;
    std::vector<PrizePiece> prizes;
};

/// Parses the garage file; throws ContentError naming the place and what was expected.
GarageContent parseGarage(const ContentNode& root);

/// Parses `dir`/garage.json into the runtime's garage content; throws ContentError (and keeps what was
/// loaded) when the file is malformed.
void loadGarageContent(const std::string& dir);

/// The loaded garage content. When start-up did not load the content (tests), every content file is
/// loaded now (see gameContent()); if the garage's fails, the built-in defaults are used.
const GarageContent& garageContent();

/// The built-in defaults.
GarageContent defaultGarage();

}  // namespace br
