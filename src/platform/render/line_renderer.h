#pragma once
// A line through points, drawn by the window as a ribbon of `width` metres: turned to face the camera
// (View) or lying flat on the ground (Ground). The points are in world space (or in the object's space
// when useWorldSpace is false). Fewer than two points draw nothing. A line on the ground is drawn over
// the ground it lies on.

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace br {

class LineRenderer : public Copyable<LineRenderer> {
  public:
    enum class Alignment { View, Ground };

    /// Metres across; values below 0 or not finite draw nothing.
    float width = 0.5f;
    Color color = Color::white();
    Alignment alignment = Alignment::View;
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(points_.size()); }
    /// Grows (new points at the origin) or shrinks the line; a negative count reads as 0.
    void setPositionCount(int count);
    /// Point `index` (0-based); an index outside the line is ignored, or reads as the origin.
    void setPosition(int index, const glm::vec3& point);
    glm::vec3 getPosition(int index) const;
    /// Replaces every point (the count becomes the list's size).
    void setPositions(const std::vector<glm::vec3>& points);
    const std::vector<glm::vec3>& positions() const { return points_; }

    /// The points in world space.
    std::vector<glm::vec3> worldPositions() const;
    /// The ribbon as world-space triangles (three points each) for a camera at `eye`: two per leg,
    /// its edges half the width each side of the points, joined at every corner.
    std::vector<glm::vec3> ribbon(const glm::vec3& eye) const;

  private:
    std::vector<glm::vec3> points_;
};

}  // namespace br
