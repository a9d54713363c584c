/*
 * Turns a polyline into a scale in metres: the constructor sums the flat length of its legs into
 * at_, and the queries use that table to go between world points and distances. Distances pass
 * through wrap(), so callers may run past either end. Height is ignored when measuring but kept in
 * the points handed back. With fewer than two points the table stays empty and the queries return
 * plain fallbacks.
 */
#include "platform/racing/course_line.h"

#include <algorithm>
#include <cmath>

namespace br {
namespace {

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

}  // namespace

CourseLine::CourseLine(std::vector<glm::vec3> points, bool loop) : points_(std::move(points)), loop_(loop) {
    if (points_.size() < 2) return;
    const size_t legs = loop_ ? points_.size() : points_.size() - 1;
    at_.reserve(legs + 1);
    at_.push_back(0.0f);
    for (size_t i = 0; i < legs; ++i)
        at_.push_back(at_.back() + glm::length(flat(points_[(i + 1) % points_.size()] - points_[i])));
    length_ = at_.back();
}

// On a 100 m circuit 250 becomes 50 and -10 becomes 90; fmod keeps the sign, hence the added
// length. NaN and infinity become 0.
float CourseLine::wrap(float s) const {
    if (!std::isfinite(s)) return 0.0f;
    if (!loop_) return std::clamp(s, 0.0f, length_);
    if (length_ <= 0.0f) return 0.0f;
    s = std::fmod(s, length_);
    return s < 0.0f ? s + length_ : s;
}

float CourseLine::along(glm::vec3 p) const {
    if (empty()) return 0.0f;
    const glm::vec2 q = flat(p);
    float best = 1e30f, bestS = 0.0f;
    for (size_t i = 0; i + 1 < at_.size(); ++i) {
        const glm::vec2 a = flat(points_[i]), ab = flat(points_[(i + 1) % points_.size()]) - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 d = q - (a + ab * t);
        const float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            bestS = at_[i] + t * (at_[i + 1] - at_[i]);
        }
    }
    return wrap(bestS);
}

glm::vec3 CourseLine::pointAt(float s) const {
    if (points_.empty()) return glm::vec3(0.0f);
    if (empty()) return points_.front();
    s = wrap(s);
    const size_t i = static_cast<size_t>(std::upper_bound(at_.begin(), at_.end(), s) - at_.begin());
    // upper_bound finds the first point beyond s, so the leg starts one earlier; the clamp keeps s
    // == length_ on the last leg.
    const size_t leg = std::clamp<size_t>(i, 1, at_.size() - 1) - 1;
    const float span = at_[leg + 1] - at_[leg];
    const float t = span > 0.0f ? (s - at_[leg]) / span : 0.0f;
    return glm::mix(points_[leg], points_[(leg + 1) % points_.size()], t);
}

glm::vec3 CourseLine::directionAt(float s) const {
    if (empty()) return {0.0f, 0.0f, 1.0f};
    // Over a few metres, so one short leg does not decide it.
    const float reach = std::min(4.0f, 0.25f * length_);
    glm::vec3 d = pointAt(loop_ ? s + reach : std::min(wrap(s) + reach, length_)) -
                  pointAt(loop_ ? s - reach : std::max(wrap(s) - reach, 0.0f));
    d.y = 0.0f;
    const float len = glm::length(d);
    return len > 1e-4f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

float CourseLine::ahead(float from, float to) const {
    const float d = wrap(to) - wrap(from);
    if (!loop_) return d;
    // On a 100 m circuit, from 90 to 10 gives -80 + 100 = 20. Equal places give 0, not a full lap.
    return d < 0.0f ? d + length_ : d;
}

std::vector<glm::vec3> CourseLine::stretch(float from, float to) const {
    std::vector<glm::vec3> out;
    if (empty()) return out;
    from = wrap(from);
    const float end = from + std::max(0.0f, ahead(from, to));
    out.push_back(pointAt(from));
    // Every point of the line passed on the way (a circuit's count again from its start past the finish).
    const size_t n = points_.size();
    // Strictly beyond `from`, so a point standing exactly there is not added twice. Only the first
    // n entries are searched, as a circuit's extra entry is point 0 again. From 80 to 30 on a 100
    // m circuit, end is 130, and points at 0 and 25 are compared as 100 and 125.
    size_t j = static_cast<size_t>(std::upper_bound(at_.begin(), at_.begin() + static_cast<long>(n), from) -
                                   at_.begin());
    float offset = 0.0f;
    while (true) {
        if (j >= n) {
            if (!loop_) break;
            j = 0;
            offset += length_;
        }
        if (at_[j] + offset >= end) break;
        out.push_back(points_[j]);
        ++j;
    }
    out.push_back(pointAt(end));
    return out;
}

}  // namespace br
