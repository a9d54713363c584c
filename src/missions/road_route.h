#pragma once
// The way along a world's roads between two places, so the autopilot and the player's guides follow the
// roads instead of cutting across country.
//
//   std::vector<glm::vec2> way = roadRoute(world->roadLines(), spawn, pickup);
//
// The roads are taken as a graph: each centre-line point joins the next one on its road, and points of
// any roads that come within `kRoadJoin` of each other join there (crossings, junctions, the two ends of
// a loop). The way is the shortest one over that graph from the road point nearest `from` to the one
// nearest `to`.

#include <glm/glm.hpp>
#include <vector>

namespace br {

/// Points of two roads closer than this (metres) are joined.
inline constexpr float kRoadJoin = 4.0f;

/// `from`, the road points between (about `spacing` metres apart), then `to`; (x, z) in metres. With no
/// road, or none that links the two, it is the straight line {from, to}.
std::vector<glm::vec2> roadRoute(const std::vector<std::vector<glm::vec2>>& roads, glm::vec2 from,
                                 glm::vec2 to, float spacing = 6.0f);

/// Length of a polyline, metres.
float lineLength(const std::vector<glm::vec2>& line);

}  // namespace br
