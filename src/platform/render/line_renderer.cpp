/*
 * Keeps an editable list of points and turns it into triangles for drawing. ribbon() takes the
 * points from worldPositions(), drops repeats, works out one sideways offset per remaining point,
 * and then joins neighbouring points with two triangles per leg. Nothing is cached, so each call
 * reflects the current points, width, alignment and transform.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"

namespace br {

void LineRenderer::setPositionCount(int count) { points_.resize(static_cast<size_t>(std::max(count, 0))); }

void LineRenderer::setPosition(int index, const glm::vec3& point) {
    if (index >= 0 && index < positionCount()) points_[static_cast<size_t>(index)] = point;
}

glm::vec3 LineRenderer::getPosition(int index) const {
    return index >= 0 && index < positionCount() ? points_[static_cast<size_t>(index)] : glm::vec3(0.0f);
}

void LineRenderer::setPositions(const std::vector<glm::vec3>& points) { points_ = points; }

std::vector<glm::vec3> LineRenderer::worldPositions() const {
    if (useWorldSpace || !gameObject()) return points_;
    const glm::mat4 m = transform().localToWorldMatrix();
    std::vector<glm::vec3> out;
    out.reserve(points_.size());
    for (const glm::vec3& p : points_) out.emplace_back(m * glm::vec4(p, 1.0f));
    return out;
}

std::vector<glm::vec3> LineRenderer::ribbon(const glm::vec3& eye) const {
    std::vector<glm::vec3> tris;
    // Written as a negated test so that NaN is refused as well as zero and negative widths.
    if (!(width > 0.0f) || !std::isfinite(width)) return tris;
    // Consecutive repeats give no direction; they are dropped.
    std::vector<glm::vec3> pts;
    for (const glm::vec3& p : worldPositions())
        if (pts.empty() || glm::distance(pts.back(), p) > 1e-4f) pts.push_back(p);
    if (pts.size() < 2) return tris;
    const size_t n = pts.size();
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    std::vector<glm::vec3> side(n);
    for (size_t i = 0; i < n; ++i) {
        // Along the line at this point: the mean of the legs on either side.
        glm::vec3 along(0.0f);
        if (i > 0) along += glm::normalize(pts[i] - pts[i - 1]);
        if (i + 1 < n) along += glm::normalize(pts[i + 1] - pts[i]);
        // The two unit legs cancel where the line doubles straight back, for example +X followed
        // by -X. The incoming leg, tilted slightly upwards, then stands in as the direction.
        if (glm::length(along) < 1e-5f) along = glm::normalize(pts[i] - pts[i > 0 ? i - 1 : 0] + up * 1e-3f);
        along = glm::normalize(along);
        glm::vec3 across =
            alignment == Alignment::Ground ? glm::cross(up, along) : glm::cross(along, eye - pts[i]);
        // The cross product vanishes for a vertical line on the ground, or when the eye lies in
        // line with the direction at this point; an axis that is not nearly parallel to the line
        // then gives the side.
        if (glm::length(across) < 1e-5f)
            across = glm::cross(along, std::abs(along.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1));
        side[i] = 0.5f * width * glm::normalize(across);
    }
    tris.reserve(6 * (n - 1));
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec3 a0 = pts[i] - side[i], a1 = pts[i] + side[i];
        const glm::vec3 b0 = pts[i + 1] - side[i + 1], b1 = pts[i + 1] + side[i + 1];
        tris.insert(tris.end(), {a0, a1, b1, a0, b1, b0});
    }
    return tris;
}

}  // namespace br
