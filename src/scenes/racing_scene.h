#pragma once
// The race scene "Racing": the race levels of ModeID 1 (jungle), 5 (race track), 6 (desert) and 7 (snow)
// from content/race_levels.json, run by the racing kit and the level controller gameManagerRace.
//
// Objects tests and the automation driver find by name: "gameManagerRace", "RaceManager",
// "RaceOpponents", the environments "JangleLevel", "RaceLevelObject", "DesertLevel", "SnowLevel", the
// level objects "<Mode>Track<n>" (n from 1), the player's vehicle (tag "Player1"), "Opponent<n>", "JeepAi",
// and on the HUD "CountdownText", "PositionText", "LapText", "CheckpointText", "TimeText", "SpeedText",
// "VolumeSlider", "MenuBtn", "CompleteText", "CompletePanal", "FailedPanal" (each panel with its own
// "NextBtn" and "BackLevelSelection"), "LoadingBackGamePlay" and "LoadingBackModeSeletion".
//
// The kit's own key "RaceAutopilot" (integer 1) lets the AI driver drive the player's vehicle.

#include <cstddef>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "scenes/vehicle_content.h"

namespace br {

class Scene;
struct RaceLevelEntry;

inline constexpr std::string_view kRaceAutopilotKey = "RaceAutopilot";

/// The line a level's road and its AI follow: the route smoothed through its points, about every
/// `spacing` metres, at ground height; a circuit's line does not repeat its first point at the end.
std::vector<glm::vec3> raceLine(const RaceLevelEntry& level, float spacing = 5.0f);

/// The model the opponent at `k` (from 0) on the grid drives, with the first vehicle's figures.
VehicleModel rivalModel(size_t k);

/// Builds the race scene's objects into `scene`.
void buildRacingScene(Scene& scene);

}  // namespace br
