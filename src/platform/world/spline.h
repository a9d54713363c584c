#pragma once
// Smooth curves through control points on the ground plane (centripetal-free, uniform Catmull-Rom), for
// roads, tracks, rivers and race lines.

#include <glm/glm.hpp>
#include <vector>

namespace br {

/// Points along the curve through `points`, about `step` metres apart, starting at the first control
/// point and ending at the last (or back at the first when `closed`). Fewer than two points: a copy.
std::vector<glm::vec2> sampleSpline(const std::vector<glm::vec2>& points, bool closed, float step);

/// Distance from `p` to the polyline and the index of the nearest segment (-1 when it has no segment);
/// `along` gets the fraction 0..1 along that segment.
float distanceToPolyline(const std::vector<glm::vec2>& line, glm::vec2 p, int* segment = nullptr,
                         float* along = nullptr);

}  // namespace br
