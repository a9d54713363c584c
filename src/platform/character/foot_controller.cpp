/*
 * Walks a physics body under player input and keeps a camera behind it. On each physics step the
 * strongest input becomes a world direction, which sets the body's horizontal velocity and turns
 * it at a limited rate. Each frame then reads that velocity back for the animator and moves the
 * stick's knob. The camera eases its own yaw and position towards the target, except on its first
 * pass after being enabled, when it jumps there.
 */
#include "platform/character/foot_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"

namespace br {
namespace {

// Opposite keys cancel to 0, and two keys for the same side count once.
float keyAxis(KeyCode minus1, KeyCode minus2, KeyCode plus1, KeyCode plus2) {
    float v = 0.0f;
    if (Input::getKey(minus1) || Input::getKey(minus2)) v -= 1.0f;
    if (Input::getKey(plus1) || Input::getKey(plus2)) v += 1.0f;
    return v;
}

// Shortens only what exceeds 1, so a half push stays a half push while the diagonal (1, 1) becomes
// about (0.71, 0.71).
glm::vec2 clampLength(glm::vec2 v) {
    const float l = glm::length(v);
    if (!std::isfinite(l)) return glm::vec2(0.0f);
    return l > 1.0f ? v / l : v;
}

}  // namespace

glm::vec2 FootController::stickInput() const {
    GameObject* g = stick.get();
    if (!g || !g->activeInHierarchy()) return glm::vec2(0.0f);
    auto* rect = g->getComponent<RectLayout>();
    if (!rect) return glm::vec2(0.0f);
    const RectLayout::Rect r = rect->screenRect(Input::screenSize());
    const glm::vec2 half = r.extent() * 0.5f;
    if (half.x <= 0.0f || half.y <= 0.0f) return glm::vec2(0.0f);
    // Scales by the half size: in a 200 by 200 rect, a touch 50 right of the centre gives (0.5,
    // 0). A touch that slides out of the rect stops counting.
    auto push = [&](glm::vec2 p) { return clampLength((p - r.center()) / half); };
    for (const Touch& t : Input::touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && r.contains(t.position))
            return push(t.position);
    if (Input::getMouseButton(0) && r.contains(Input::mousePosition())) return push(Input::mousePosition());
    return glm::vec2(0.0f);
}

glm::vec2 FootController::input() const {
    if (glm::length(forcedInput) > 0.0f) return clampLength(forcedInput);
    glm::vec2 keys{keyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow),
                   keyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow)};
    glm::vec2 pad{Input::getAxis("Horizontal"), Input::getAxis("Vertical")};
    glm::vec2 best = keys;
    // The longest input wins and nothing is summed, so two devices together walk no faster. On a
    // tie the keys win over the pad, and the pad over the stick.
    for (glm::vec2 v : {pad, stickInput()})
        if (glm::length(v) > glm::length(best)) best = v;
    return clampLength(best);
}

glm::vec3 FootController::worldDirection(glm::vec2 in) const {
    glm::vec3 fwd{0.0f, 0.0f, 1.0f};
    if (GameObject* v = viewer.get()) {
        glm::vec3 f = v->transform().forward();
        f.y = 0.0f;
        // A viewer looking straight down has no heading once flattened; +Z then stands in, and
        // normalizing a zero vector is avoided.
        if (glm::length(f) > 1e-3f) fwd = glm::normalize(f);
    }
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), fwd));
    glm::vec3 d = fwd * in.y + right * in.x;
    const float l = glm::length(d);
    // Divides only by lengths above 1, so a partial push gives a shorter vector and a slower walk.
    return l > 1e-4f ? d / std::max(l, 1.0f) : glm::vec3(0.0f);
}

void FootController::start() {
    body_ = getComponent<Rigidbody>();
    if (!animator) animator = getComponent<Animator>();
}

void FootController::fixedUpdate() {
    Rigidbody* b = body_;
    if (!b) return;
    // Upright whatever it bumps into: no rotation from contacts.
    if (btRigidBody* bt = b->bullet()) bt->setAngularFactor(btVector3(0.0f, 0.0f, 0.0f));
    const glm::vec3 dir = worldDirection(input());
    // Only x and z are replaced; keeping y lets gravity and falls carry on.
    glm::vec3 v = b->velocity();
    v.x = dir.x * speed;
    v.z = dir.z * speed;
    b->setVelocity(v);
    b->setAngularVelocity(glm::vec3(0.0f));
    // Without input the last heading stays; atan2(0, 0) would turn the body to +Z.
    if (glm::length(dir) > 1e-3f) {
        const float want = glm::degrees(std::atan2(dir.x, dir.z));
        const float have = transform().eulerAngles().y;
        // Takes the short way round: want 170 and have -170 give 880, then 160, then -20, not 340.
        float diff = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;
        const float step = turnSpeed * Time::fixedDeltaTime();
        diff = std::clamp(diff, -step, step);
        transform().setEulerAngles({0.0f, have + diff, 0.0f});
    }
}

void FootController::update() {
    GameObject* knob = stickThumb.get();
    GameObject* base = stick.get();
    if (knob && base) {
        auto* k = knob->getComponent<RectLayout>();
        auto* b = base->getComponent<RectLayout>();
        // The knob stays inside the base: it travels half the difference of their sizes.
        if (k && b) k->offset = stickInput() * (b->size - k->size) * 0.5f;
    }
    if (Animator* a = animator.get()) {
        float s = 0.0f;
        if (body_) {
            glm::vec3 v = body_->velocity();
            // Vertical speed is left out, so falling does not play as walking.
            s = std::sqrt(v.x * v.x + v.z * v.z);
        }
        a->setFloat("speed", std::isfinite(s) ? s : 0.0f);
    }
}

void FootController::onDisable() {
    // With fixedUpdate no longer called, the last walking velocity would otherwise remain. The
    // body is null if start has not run yet.
    if (Rigidbody* b = body_) {
        glm::vec3 v = b->velocity();
        b->setVelocity({0.0f, v.y, 0.0f});
    }
}

void FollowCamera::lateUpdate() {
    GameObject* t = target.get();
    if (!t || !t->activeInHierarchy()) return;
    const glm::vec3 p = t->transform().position();
    // Follow the target's heading, slowly, so that turning on the spot does not whip the view around.
    const float want = t->transform().eulerAngles().y;
    float diff = std::fmod(want - yaw_ + 540.0f, 360.0f) - 180.0f;
    // The exponential makes the easing independent of frame rate: two half-length frames close the
    // same share of the gap as one whole frame.
    const float k = snap_ ? 1.0f : 1.0f - std::exp(-damping * 0.4f * Time::deltaTime());
    yaw_ += diff * k;
    const float r = glm::radians(yaw_);
    const glm::vec3 back{-std::sin(r) * distance, height, -std::cos(r) * distance};
    const glm::vec3 wantPos = p + back;
    const float kp = snap_ ? 1.0f : 1.0f - std::exp(-damping * Time::deltaTime());
    transform().setPosition(glm::mix(transform().position(), wantPos, kp));
    transform().lookAt(p + glm::vec3(0.0f, lookHeight, 0.0f));
    // Cleared only after a full pass, so without an active target the jump waits until there is
    // one.
    snap_ = false;
}

}  // namespace br
