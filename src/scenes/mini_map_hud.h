#pragma once
// The minimap of the driving scenes: a round map at the left of the screen under the readouts there, clear
// of the steering controls below it and of the banners at the top and bottom centre. Tapping it switches
// between turning with the player and north up (kept under "MiniMapNorthUp").

#include <memory>

namespace br {

class GameObject;
class MiniMap;
class World;
struct WorldMap;

/// Reference pixels the map's diameter may take at most, and the least it shrinks to beside large
/// steering controls.
inline constexpr float kMiniMapSize = 200.0f;
inline constexpr float kMiniMapLeast = 140.0f;

/// The map's picture size for the quality level (more pixels on higher quality).
int miniMapPixels(int qualityLevel);

/// Builds "MiniMap" under `hud`, its top edge `top` reference pixels below the top of the screen, drawing
/// `map` (which may be null: then the map shows only its markers). Returns the map to wire (player,
/// route, goal, others).
MiniMap* buildMiniMap(GameObject* hud, float top, std::shared_ptr<const WorldMap> map);

/// The map of `world`; null without one (a level on a plain field).
std::shared_ptr<const WorldMap> miniMapOf(const World* world);

}  // namespace br
