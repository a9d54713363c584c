#pragma once
// The centre line of a race course, measured along its length: where a point stands along it, how far
// that is from a checkpoint, and the stretch of line between two places. A circuit's line closes on
// itself (its last point joins its first); an open one runs from its first point to its last.

#include <glm/glm.hpp>
#include <vector>

namespace br {

class CourseLine {
  public:
    CourseLine() = default;
    /// `points` in world metres (only x and z count for the distances), at least two to be a line.
    CourseLine(std::vector<glm::vec3> points, bool loop);

    bool empty() const { return points_.size() < 2; }
    bool loop() const { return loop_; }
    const std::vector<glm::vec3>& points() const { return points_; }
    /// Metres around (a circuit) or from end to end.
    float length() const { return length_; }

    /// Metres along the line of the point of the line nearest `p` (flat), 0 on an empty line.
    float along(glm::vec3 p) const;
    /// The point `s` metres along the line (wrapped on a circuit, clamped on an open line).
    glm::vec3 pointAt(float s) const;
    /// The flat unit direction of the line `s` metres along it.
    glm::vec3 directionAt(float s) const;
    /// Metres forward along the line from `from` to `to` (both metres along it): on a circuit the way
    /// round, never negative; on an open line negative when `to` lies behind.
    float ahead(float from, float to) const;
    /// The line's points from `from` forward to `to` (metres along it), both ends included; on a circuit
    /// it wraps past the finish.
    std::vector<glm::vec3> stretch(float from, float to) const;

  private:
    float wrap(float s) const;
    std::vector<glm::vec3> points_;
    /// Metres along the line at each point; one more entry on a circuit (the closing leg's end).
    std::vector<float> at_;
    bool loop_ = false;
    float length_ = 0.0f;
};

}  // namespace br
