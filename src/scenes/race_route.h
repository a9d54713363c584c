#pragma once
// Where a race level runs: the line its road and its AI follow, its gates in order and its grid, from the
// level's own points on flat ground or from a road and markers of its world.

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/racing/race_manager.h"

namespace br {

struct RaceLevelEntry;
struct RaceLevelsContent;
struct WorldDesc;

struct RaceRoute {
    /// About 5 m apart, on the ground; a circuit's line starts at its finish line and does not repeat its
    /// first point.
    std::vector<glm::vec3> line;
    bool loop = false;
    std::vector<RaceCheckpoint> gates;
    /// What did not resolve (the level then runs on what did).
    std::vector<std::string> problems;

    /// The grid slot `k` (0 at the front, two abreast, 8 m between rows) behind the start, on the line.
    glm::vec3 slot(int k, float halfWidth, glm::vec3* facing = nullptr) const;
};

/// The route of a level with its own points (no world), on flat ground at height 0.
RaceRoute ownRoute(const RaceLevelEntry& level);

/// The route of a level in a world: `roadLine` is the centre line of the level's road (about 1 m
/// apart), `closed` whether it is a circuit, `markerAt` the (x, z) of a marker by name (false when the
/// world has none), `heightAt` the ground height. Checkpoints farther than the road's half width plus
/// 12 m from its line are left out, each with a problem line.
RaceRoute worldRoute(const RaceLevelEntry& level, const std::vector<glm::vec2>& roadLine, bool closed,
                     const std::function<bool(const std::string&, glm::vec2&)>& markerAt,
                     const std::function<float(float, float)>& heightAt);

/// Every problem that keeps the levels of `content` from standing in their worlds (a world, road or
/// marker that does not exist, a marker far from the road, a circuit that is not one); empty when they
/// all resolve. Levels with their own route are not looked at.
std::vector<std::string> raceWorldProblems(const RaceLevelsContent& content);

/// The same from a world's description alone (its road's control points, flat ground): for checking content.
RaceRoute worldRouteFromDesc(const RaceLevelEntry& level, const WorldDesc& desc);

}  // namespace br
