#pragma once
// The race scene's HUD and result panels (part of the race scene's builder).

#include <memory>
#include <string>

#include "scenes/ui_helpers.h"

namespace br {

class GameObject;
class RaceGuide;
class RaceHud;
struct WorldMap;
class gameManagerRace;

struct RaceHudDesc {
    /// "Race 1 - Warm-up Oval".
    std::string title;
    /// Coins the level pays, shown on the completion panel.
    int reward = 0;
    /// The stored master volume the slider starts at (0..1).
    float volume = 1.0f;
    /// Gets the wrong-way warning and feeds the minimap (none: neither is built).
    RaceGuide* guide = nullptr;
    /// The world's map for the minimap (null: the map shows its markers only).
    std::shared_ptr<const WorldMap> map;
};

/// Where the camera-view button stands: in the right-hand column, under the reset button, in the HUD's
/// "ViewSlot" (drawn under the result panels).
inline constexpr ui::Place kRaceViewButton{{1.0f, 1.0f}, {-110.0f, -262.0f}, {180.0f, 50.0f}};

/// Builds the HUD under a new root "HUD": the race readouts wired into `hud`, the volume slider, the
/// menu button, the reset button ("ResetBtn", for the player's car's CarReset), the wrong-way warning,
/// the minimap, the
/// completion banner and panels and the two loading screens wired into `manager`. Returns the HUD root.
GameObject* buildRaceHud(RaceHud& hud, gameManagerRace& manager, const RaceHudDesc& desc);

}  // namespace br
