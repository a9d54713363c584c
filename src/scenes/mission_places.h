#pragma once
// Where a main-mode level stands in its world: its markers looked up by name, with a safe place and a
// problem line for every name that is missing or malformed, and the way between them along the roads.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/world/world.h"
#include "scenes/mission_content.h"

namespace br {

struct WorldDesc;

struct LevelPlaces {
    Marker spawn, character, pickup, destination;
    std::vector<Marker> checkpoints;
    /// Every fail zone is a box.
    std::vector<Marker> fails;
    std::optional<Marker> chest;
    /// The way: spawn, along the roads to the pick-up, on to the destination; (x, z) in metres.
    std::vector<glm::vec2> route;
    /// Index of the pick-up in `route`.
    size_t pickupIndex = 0;
    /// What was missing or malformed, one line each (the level then plays on the safe places).
    std::vector<std::string> problems;

    /// Heading along the way at the route point nearest `p`, degrees about +Y (0 faces +Z).
    float headingAt(glm::vec2 p) const;
};

/// A marker by name, or nothing.
using MarkerLookup = std::function<std::optional<Marker>(std::string_view)>;

/// Resolves `level` through `lookup`, routing along `roads` (centre lines, about 1 m apart). A missing
/// spawn is the lookup's "spawn" (or the origin); a missing character stands beside the spawn; a missing
/// pick-up or destination stands 60 or 120 m ahead of the spawn; missing checkpoints, fail zones and
/// chests are left out; a fail zone without a box gets a 10 x 4 x 10 m one.
LevelPlaces resolvePlaces(const MissionLevel& level, const MarkerLookup& lookup,
                          const std::vector<std::vector<glm::vec2>>& roads);

/// The lookup of a built world.
MarkerLookup markersOf(const World& world);
/// The lookup of a world's description (markers on flat ground).
MarkerLookup markersOf(const WorldDesc& desc);

/// Every problem that keeps the levels of `content` from standing in their worlds (a world that does not
/// exist, a marker or water missing or malformed); empty when all of them resolve.
std::vector<std::string> missionWorldProblems(const MissionsContent& content);

}  // namespace br
