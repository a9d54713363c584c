#pragma once
// A state machine of named poses driven by parameters. Game code sets boolean, integer and float
// parameters by name; every frame the first state whose conditions all hold becomes current (the first
// state is the fallback), and the state's clock runs while the animator is enabled. Pose tracks
// (PoseDriver) read the current state and its clock to move the parts of a model made of primitives.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class GameObject;

struct AnimatorCondition {
    enum class Op { IsTrue, IsFalse, Greater, Less, Equals };
    std::string parameter;
    Op op = Op::IsTrue;
    /// Compared with integer and float parameters.
    float value = 0.0f;
};

struct AnimatorState {
    std::string name;
    /// All must hold; an empty list always holds.
    std::vector<AnimatorCondition> when;
};

class Animator : public Component {
  public:
    /// Tried in order each frame; the first is the fallback.
    std::vector<AnimatorState> states;
    /// Playback rate of the state clock.
    float speed = 1.0f;

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;

    /// Name of the current state ("" without states).
    const std::string& currentState() const;
    /// Seconds the current state has played (game time, only while enabled).
    float stateTime() const { return stateTime_; }
    /// Chooses the state from the parameters now (update does it every frame).
    void evaluate();

    void update() override;

  private:
    float value(std::string_view name) const;
    std::map<std::string, float, std::less<>> params_;
    int current_ = -1;
    float stateTime_ = 0.0f;
};

/// One key of a pose track: at `time` seconds into the state the part has these local Euler angles (and
/// this local position offset from where it was built).
struct PoseKey {
    float time = 0.0f;
    glm::vec3 euler{0.0f};
    glm::vec3 offset{0.0f};
};

struct PoseTrack {
    /// The state this track plays in.
    std::string state;
    Handle<GameObject> part;
    /// Sorted by time; poses between keys are interpolated.
    std::vector<PoseKey> keys;
    /// Loop over the last key's time, else hold the last key.
    bool loop = true;
};

/// Moves parts of a model from the animator on the same object (or `animator` when set), each frame after
/// the animator has chosen its state. A part rests at its built pose when no track of the state moves it.
class PoseDriver : public Component {
  public:
    Handle<Animator> animator;
    std::vector<PoseTrack> tracks;

    /// The pose of `track` at `seconds` into its state.
    static PoseKey sample(const PoseTrack& track, float seconds);

    void start() override;
    void lateUpdate() override;

  private:
    struct Rest {
        Handle<GameObject> part;
        glm::vec3 position{0.0f};
        glm::vec3 euler{0.0f};
    };
    std::vector<Rest> rest_;
};

}  // namespace br
