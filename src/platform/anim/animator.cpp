/*
 * Chooses an animation state from parameters and poses model parts to match it. Parameters of all
 * types live as floats in one map, which evaluate reads to pick a state; update then advances that
 * state's clock. PoseDriver::start records the built pose of each part, and lateUpdate looks up
 * the state's name and clock, samples the matching track and writes rest pose plus sampled key.
 * Because it adds to the recorded rest and not to the current transform, offsets do not build up
 * from frame to frame.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace br {

void Animator::setBool(std::string_view name, bool v) { setFloat(name, v ? 1.0f : 0.0f); }
bool Animator::getBool(std::string_view name) const { return value(name) != 0.0f; }
// Integers pass through float, so they are exact only up to 16777216; 16777217 reads back as
// 16777216.
void Animator::setInteger(std::string_view name, int v) { setFloat(name, static_cast<float>(v)); }
int Animator::getInteger(std::string_view name) const { return static_cast<int>(value(name)); }
void Animator::setFloat(std::string_view name, float v) {
    auto it = params_.find(name);
    if (it == params_.end())
        params_.emplace(std::string(name), v);
    else
        it->second = v;
}
float Animator::getFloat(std::string_view name) const { return value(name); }

// A parameter that was never set reads 0, so IsFalse holds for it and IsTrue does not.
float Animator::value(std::string_view name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0.0f : it->second;
}

const std::string& Animator::currentState() const {
    static const std::string kNone;
    // The upper check matters because states is public and may have shrunk since evaluate stored
    // the index.
    if (current_ < 0 || static_cast<size_t>(current_) >= states.size()) return kNone;
    return states[static_cast<size_t>(current_)].name;
}

void Animator::evaluate() {
    int chosen = states.empty() ? -1 : 0;
    // The first state that holds ends the search, so states after one with an empty condition list
    // are not reached.
    for (size_t i = 0; i < states.size(); ++i) {
        bool holds = true;
        for (const AnimatorCondition& c : states[i].when) {
            const float v = value(c.parameter);
            switch (c.op) {
                case AnimatorCondition::Op::IsTrue:
                    holds = v != 0.0f;
                    break;
                case AnimatorCondition::Op::IsFalse:
                    holds = v == 0.0f;
                    break;
                case AnimatorCondition::Op::Greater:
                    holds = v > c.value;
                    break;
                case AnimatorCondition::Op::Less:
                    holds = v < c.value;
                    break;
                case AnimatorCondition::Op::Equals:
                    holds = v == c.value;
                    break;
            }
            if (!holds) break;
        }
        if (holds) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    // The clock restarts only when the index changes; a state chosen again plays on.
    if (chosen != current_) {
        current_ = chosen;
        stateTime_ = 0.0f;
    }
}

void Animator::update() {
    evaluate();
    const float step = Time::deltaTime() * speed;
    if (std::isfinite(step) && step > 0.0f) stateTime_ += step;
}

PoseKey PoseDriver::sample(const PoseTrack& track, float seconds) {
    if (track.keys.empty()) return {};
    if (track.keys.size() == 1) return track.keys.front();
    const float end = track.keys.back().time;
    // Worked example: with looping keys at 0, 1 and 2 s, 2.5 s wraps to 0.5, falls between the
    // first two keys and gives f = 0.5.
    float t = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    if (track.loop && end > 0.0f) t = std::fmod(t, end);
    if (t >= end) return track.keys.back();
    auto next = std::upper_bound(track.keys.begin(), track.keys.end(), t,
                                 [](float v, const PoseKey& k) { return v < k.time; });
    // Before the first key's time there is nothing to blend from, so the first key's pose is used.
    if (next == track.keys.begin()) return *next;
    auto prev = std::prev(next);
    const float span = next->time - prev->time;
    const float f = span > 0.0f ? (t - prev->time) / span : 1.0f;
    PoseKey out;
    out.time = t;
    out.euler = glm::mix(prev->euler, next->euler, f);
    out.offset = glm::mix(prev->offset, next->offset, f);
    return out;
}

// Only parts recorded here are moved by lateUpdate, so a track added afterwards for a new part has
// no effect. Several tracks may name one part, which still gets a single rest entry.
void PoseDriver::start() {
    if (!animator) animator = getComponent<Animator>();
    for (const PoseTrack& t : tracks) {
        GameObject* g = t.part.get();
        if (!g) continue;
        bool known = std::any_of(rest_.begin(), rest_.end(), [&](const Rest& r) { return r.part == g; });
        if (!known) rest_.push_back({g, g->transform().localPosition(), g->transform().localEulerAngles()});
    }
}

void PoseDriver::lateUpdate() {
    Animator* a = animator.get();
    const std::string state = a ? a->currentState() : std::string();
    const float clock = a ? a->stateTime() : 0.0f;
    for (const Rest& r : rest_) {
        GameObject* g = r.part.get();
        if (!g) continue;
        glm::vec3 euler = r.euler;
        glm::vec3 pos = r.position;
        for (const PoseTrack& t : tracks) {
            if (t.state != state || !(t.part == g)) continue;
            PoseKey k = sample(t, clock);
            euler = r.euler + k.euler;
            pos = r.position + k.offset;
            // The first matching track wins; later ones for the same part and state are ignored.
            break;
        }
        g->transform().setLocalEulerAngles(euler);
        g->transform().setLocalPosition(pos);
    }
}

}  // namespace br
