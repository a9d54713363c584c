#pragma once
// The race scene's HUD and result panels (part of the race scene's builder).

#include <string>

namespace br {

class GameObject;
class RaceHud;
class gameManagerRace;

struct RaceHudDesc {
    /// "Race 1 - Warm-up Oval".
    std::string title;
    /// Coins the level pays, shown on the completion panel.
    int reward = 0;
    /// The stored master volume the slider starts at (0..1).
    float volume = 1.0f;
};

/// Builds the HUD under a new root "HUD": the race readouts wired into `hud`, the volume slider, the
/// menu button, the completion banner and panels and the two loading screens wired into `manager`.
/// Returns the HUD root.
GameObject* buildRaceHud(RaceHud& hud, gameManagerRace& manager, const RaceHudDesc& desc);

}  // namespace br
