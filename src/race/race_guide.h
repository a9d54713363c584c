#pragma once
// What leads the player round a race: the route line along the course from the car to its next
// checkpoint, the arrow over the car that points at that checkpoint, the next gate lit up in its own
// colour while the ones after it keep theirs, and a wrong-way warning once the car has been driving away
// from its next checkpoint (nose first) for `wrongWaySeconds`, gone as soon as it is turned back. It also
// knows where the car goes back to on the reset button: the last checkpoint passed (the grid before the
// first), facing on along the course.

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class GameObject;
class LineRenderer;
class Material;
class RaceManager;
class RaceStatistics;

class RaceGuide : public Component {
  public:
    Handle<RaceManager> race;
    /// The gates in race order (the race manager's checkpoints): their posts and banner take `nextLook`
    /// while the gate is the player's next one, and their own material otherwise.
    std::vector<Handle<GameObject>> gates;
    std::shared_ptr<Material> nextLook;
    /// The route line, in world space.
    Handle<LineRenderer> line;
    /// Turned to face the next checkpoint every frame.
    Handle<GameObject> pointer;
    /// Shown while the car goes the wrong way.
    Handle<GameObject> wrongWay;
    float wrongWaySeconds = 3.0f;
    /// Metres the line floats over the course.
    float lift = 0.3f;

    /// The player's next checkpoint (world), or nothing without a player or once it has finished.
    std::optional<glm::vec3> nextCheckpoint() const;
    /// Whether the wrong-way warning is up.
    bool warning() const { return warning_; }
    /// Where the reset button puts the car: `at` on the course a few metres past the last checkpoint the
    /// player passed (its grid place before the first) and `forward` along the course there, towards the
    /// next one. False without a player.
    bool resetPlace(glm::vec3& at, glm::vec3& forward) const;

    void start() override;
    void update() override;

  private:
    RaceStatistics* player() const;
    void light(int next);
    void steerWarning(const RaceStatistics& p, float dt);

    int lit_ = -2;
    bool warning_ = false;
    float away_ = 0.0f;
    glm::vec3 grid_{0.0f}, gridForward_{0.0f, 0.0f, 1.0f};
    bool haveGrid_ = false;
    std::vector<std::vector<std::shared_ptr<Material>>> own_;
};

}  // namespace br
