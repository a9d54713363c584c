/*
 * Turns control points into a dense polyline and measures how far a point lies from one; neither
 * function keeps state.
 */
#include "platform/world/spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace br {

std::vector<glm::vec2> sampleSpline(const std::vector<glm::vec2>& points, bool closed, float step) {
    const size_t n = points.size();
    if (n < 2) return points;
    // Written as a negated test so that NaN also falls back to 1.
    if (!(step > 0.0f) || !std::isfinite(step)) step = 1.0f;
    auto at = [&](long i) {
        // The remainder of a negative index is negative, so n is added before the second modulo:
        // with n = 4, -1 becomes 3.
        if (closed)
            return points[static_cast<size_t>(((i % static_cast<long>(n)) + static_cast<long>(n)) %
                                              static_cast<long>(n))];
        return points[static_cast<size_t>(std::clamp(i, 0L, static_cast<long>(n) - 1))];
    };
    std::vector<glm::vec2> out;
    const long spans = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
    for (long s = 0; s < spans; ++s) {
        const glm::vec2 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        // Pieces follow the straight chord, so spacing is approximate: 10 m at step 3 gives 4
        // pieces. Coincident points still give one.
        const int pieces = std::clamp(static_cast<int>(std::ceil(glm::distance(p1, p2) / step)), 1, 100000);
        // t stops short of 1, because the next span emits the shared point at its own t = 0; the
        // last point is added after the loops.
        for (int k = 0; k < pieces; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(pieces);
            const float t2 = t * t, t3 = t2 * t;
            out.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                  (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
        }
    }
    out.push_back(closed ? points.front() : points.back());
    return out;
}

float distanceToPolyline(const std::vector<glm::vec2>& line, glm::vec2 p, int* segment, float* along) {
    float best = std::numeric_limits<float>::infinity();
    int bestSeg = -1;
    float bestT = 0.0f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::vec2 a = line[i], d = line[i + 1] - a;
        const float len2 = glm::dot(d, d);
        // A zero-length segment counts as its start point, avoiding a division by zero.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
        const float dist = glm::distance(p, a + d * t);
        // On a tie the earlier segment wins.
        if (dist < best) {
            best = dist;
            bestSeg = static_cast<int>(i);
            bestT = t;
        }
    }
    if (segment) *segment = bestSeg;
    if (along) *along = bestT;
    return best;
}

}  // namespace br
