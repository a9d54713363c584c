#include "platform/racing/ai_driver.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/surface.h"
#include "platform/racing/race_statistics.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/wheel_controller.h"

namespace br {
namespace {

constexpr float kSlow = 2.0f;         // m/s forward: below this, trouble time runs
constexpr float kMovingAgain = 3.0f;  // m/s forward: above this, it is out of trouble
constexpr float kBackOffSeconds = 1.0f;
constexpr float kWaterSeconds = 0.5f;
constexpr float kRecoverAhead = 8.0f;   // metres
constexpr float kClearance = 6.0f;      // metres from any other racer it is put back
constexpr float kPullOverSpeed = 8.0f;  // m/s
constexpr float kRelocate = 30.0f;      // metres off the part of the line it was on
constexpr float kOffLineSeconds = 3.0f;
constexpr float kNoProgressSeconds = 10.0f;
// Metres between the samples of the line's heading that bends are read from.
constexpr float kBendSpan = 10.0f;

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

glm::vec3 flatDirection(glm::vec3 v) {
    const glm::vec3 f = flat(v);
    const float len = glm::length(f);
    return len > 1e-5f ? f / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

float angleBetween(glm::vec3 a, glm::vec3 b) { return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)); }

}  // namespace

void AiDriver::setRoute(std::vector<glm::vec3> points, bool loop) {
    route_.clear();
    for (const glm::vec3& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
            (route_.empty() || glm::length(flat(p - route_.back())) > 0.01f))
            route_.push_back(p);
    loop_ = loop && route_.size() >= 3;
    groundGrip_.clear();
    needLocate_ = true;
    segment_ = 0;
    t_ = 0.0f;
    arrived_ = false;
}

int AiDriver::segmentCount() const {
    const int n = static_cast<int>(route_.size());
    if (n < 2) return 0;
    return loop_ ? n : n - 1;
}

glm::vec3 AiDriver::pointAt(int i) const {
    const int n = static_cast<int>(route_.size());
    return route_[static_cast<size_t>(((i % n) + n) % n)];
}

AiDriver::Projection AiDriver::project(glm::vec3 p, int from, int to) const {
    Projection best;
    best.distance = -1.0f;
    const int count = segmentCount();
    for (int k = from; k <= to; ++k) {
        int s = k;
        if (loop_)
            s = ((k % count) + count) % count;
        else if (s < 0 || s >= count)
            continue;
        const glm::vec3 a = pointAt(s), b = pointAt(s + 1);
        const glm::vec3 ab = flat(b - a);
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(flat(p - a), ab) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 q = a + (b - a) * t;
        const float d = glm::length(flat(p - q));
        if (best.distance < 0.0f || d < best.distance - 0.01f) best = {s, t, q, d};
    }
    return best;
}

glm::vec3 AiDriver::along(int segment, float t, float metres, glm::vec3* direction) const {
    const int count = segmentCount();
    int s = segment;
    glm::vec3 a = pointAt(s), b = pointAt(s + 1);
    glm::vec3 pos = a + (b - a) * t;
    float left = glm::length(flat(b - pos));
    float remaining = std::max(0.0f, metres);
    // Bounded walk: a loop shorter than the distance asked for is not walked round for ever.
    for (int guard = 0; remaining > left && guard < 4 * count + 4; ++guard) {
        remaining -= left;
        if (!loop_ && s + 1 >= count) {
            if (direction) *direction = flatDirection(b - a);
            return b;
        }
        ++s;
        a = pointAt(s);
        b = pointAt(s + 1);
        pos = a;
        left = glm::length(flat(b - a));
    }
    const glm::vec3 dir = flatDirection(b - a);
    if (direction) *direction = dir;
    return pos + dir * remaining;
}

float AiDriver::daring() const { return 0.4f + 0.5f * std::clamp(skill, 0.0f, 1.0f); }

void AiDriver::readGround() {
    groundGrip_.assign(route_.size(), 1.0f);
    const Rigidbody* own = getComponent<Rigidbody>();
    for (size_t i = 0; i < route_.size(); ++i) {
        const glm::vec3 p = route_[i];
        RaycastHit hit;
        if (PhysicsWorld::get().raycast({p.x, p.y + 30.0f, p.z}, {0.0f, -1.0f, 0.0f}, 80.0f, hit,
                                        TriggerQuery::Ignore, own) &&
            hit.collider && !hit.collider->attachedRigidbody())
            groundGrip_[i] = surfaceOf(hit.collider->surfaceAt(hit.point)).grip;
    }
}

float AiDriver::groundGrip(int i) const {
    if (groundGrip_.empty()) return 1.0f;
    const int n = static_cast<int>(groundGrip_.size());
    return groundGrip_[static_cast<size_t>(((i % n) + n) % n)];
}

float AiDriver::cornerLimit(int segment, float t, glm::vec3 heading, float tyres) const {
    const float dare = daring();
    const float grip = std::max(0.5f, cornerGrip) * tyres * dare;
    const float decel = std::max(0.5f, brakeDecel) * tyres * dare;
    float limit = 1e9f;
    glm::vec3 prev = heading;
    // The least grip met on the way so far: braking has to be done on it.
    float wayGrip = groundGrip(segment);
    int at = segment;
    float walked = 0.0f;
    for (float s = kBendSpan; s <= 80.0f; s += kBendSpan) {
        glm::vec3 dir;
        along(segment, t, s, &dir);
        // The route point reached by now (points are a few metres apart).
        while (walked < s && at < segment + segmentCount()) {
            walked += glm::length(flat(pointAt(at + 1) - pointAt(at)));
            ++at;
            wayGrip = std::min(wayGrip, groundGrip(at));
        }
        // Over a crest it would leave the ground: no faster than keeps its wheels on it (a bolder
        // driver lets it go light).
        const glm::vec3 a = pointAt(at - 1), b = pointAt(at), c = pointAt(at + 1);
        const float d1 = glm::length(flat(b - a)), d2 = glm::length(flat(c - b));
        if (d1 > 0.5f && d2 > 0.5f) {
            const float bend = ((c.y - b.y) / d2 - (b.y - a.y) / d1) / (0.5f * (d1 + d2));
            if (bend < -1e-3f) {
                const float crestSpeed = std::sqrt(9.81f * (0.7f + 0.6f * dare - 0.3f) / -bend);
                const float distance = std::max(0.0f, s - kBendSpan);
                limit = std::min(limit, std::sqrt(crestSpeed * crestSpeed +
                                                  2.0f * std::max(0.2f, decel * wayGrip) * distance));
            }
        }
        const float turn = angleBetween(prev, dir);
        prev = dir;
        if (turn < 0.02f) continue;
        const float ground = wayGrip;
        // It must be down to the bend's speed by the time it gets there.
        const float distance = std::max(0.0f, s - kBendSpan);
        const float radius = kBendSpan / turn;
        const float bendSpeed = std::sqrt(std::max(0.2f, grip * ground) * radius);
        limit = std::min(limit,
                         std::sqrt(bendSpeed * bendSpeed + 2.0f * std::max(0.2f, decel * ground) * distance));
    }
    return limit;
}

bool AiDriver::allowedToDrive() const {
    if (!drive || arrived_) return false;
    const auto* stats = getComponent<RaceStatistics>();
    return !stats || stats->canDrive;
}

void AiDriver::release(CarController& car) {
    car.throttleInput = 0.0f;
    car.steerInput = 0.0f;
    // The brake pedal would reverse at a standstill: hold it on the handbrake then.
    const bool rolling = car.forwardSpeed() > 0.5f;
    car.brakeInput = rolling ? 1.0f : 0.0f;
    car.handbrakeInput = rolling ? 0.0f : 1.0f;
}

void AiDriver::onDisable() {
    if (auto* car = getComponent<CarController>()) {
        car->throttleInput = 0.0f;
        car->brakeInput = 0.0f;
        car->steerInput = 0.0f;
        car->handbrakeInput = 0.0f;
    }
}

void AiDriver::fixedUpdate() {
    CarController* car = getComponent<CarController>();
    const int count = segmentCount();
    if (!car) return;
    if (count == 0) {
        release(*car);
        return;
    }
    if (groundGrip_.size() != route_.size()) readGround();
    const glm::vec3 pos = transform().position();
    Projection p = needLocate_ ? project(pos, 0, count - 1) : project(pos, segment_ - 1, segment_ + 3);
    // Far from where it was on the line (put somewhere else by the game): find its place again.
    if (!needLocate_ && p.distance > kRelocate) p = project(pos, 0, count - 1);
    needLocate_ = false;
    segment_ = p.segment;
    t_ = p.t;
    if (!loop_ && segment_ == count - 1 && glm::length(flat(pos - route_.back())) < arriveDistance)
        arrived_ = true;

    if (!allowedToDrive()) {
        targetKmh_ = 0.0f;
        troubleTime_ = upsideDownTime_ = waterTime_ = offLineTime_ = noProgressTime_ = 0.0f;
        release(*car);
        return;
    }

    const float dt = Time::fixedDeltaTime();
    const float v = car->forwardSpeed();
    if (pos.y < fallLimit) return recoverFrom(Trouble::Fallen);
    upsideDownTime_ = transform().up().y < 0.3f ? upsideDownTime_ + dt : 0.0f;
    if (upsideDownTime_ >= upsideDownSeconds) return recoverFrom(Trouble::Overturned);
    waterTime_ = inWater && inWater(pos) ? waterTime_ + dt : 0.0f;
    if (waterTime_ >= kWaterSeconds) return recoverFrom(Trouble::InWater);
    if (v < kSlow)
        troubleTime_ += dt;
    else if (v > kMovingAgain)
        troubleTime_ = 0.0f;
    if (troubleTime_ >= resetSeconds) return recoverFrom(Trouble::Blocked);
    // Far off its line, or getting nowhere along it (going round in circles, caught on something while
    // still moving): back on the line.
    offLineTime_ = p.distance > std::max(roadHalfWidth, 4.0f) + 15.0f ? offLineTime_ + dt : 0.0f;
    if (offLineTime_ >= kOffLineSeconds) return recoverFrom(Trouble::OffLine);
    if (glm::length(flat(pos - progressAnchor_)) > 10.0f) {
        progressAnchor_ = pos;
        noProgressTime_ = 0.0f;
    } else if ((noProgressTime_ += dt) >= kNoProgressSeconds) {
        return recoverFrom(Trouble::NoProgress);
    }

    // Move over for a vehicle close ahead in the way, towards the side it leaves free.
    float wantDodge = 0.0f;
    const glm::quat toLocal = glm::inverse(transform().rotation());
    for (const Handle<GameObject>& h : traffic) {
        const GameObject* other = h.get();
        if (!other || other == gameObject() || !other->activeInHierarchy()) continue;
        const glm::vec3 rel = toLocal * (other->transform().position() - pos);
        // Ahead in the way, or alongside while getting past: keep to the side away from it.
        if (rel.z > -6.0f && rel.z < 16.0f && std::abs(rel.x) < 3.5f) {
            const float away = rel.x > 0.0f ? -4.5f : 4.5f;
            if (wantDodge == 0.0f || std::abs(away - dodge_) < std::abs(wantDodge - dodge_)) wantDodge = away;
        }
    }
    dodge_ += std::clamp(wantDodge - dodge_, -3.0f * dt, 3.0f * dt);

    glm::vec3 lineDir;
    glm::vec3 target = along(segment_, t_, lookAhead + 0.5f * std::max(0.0f, v), &lineDir);
    float lane = laneOffset + dodge_;
    const float room = roadHalfWidth > 0.0f ? std::max(0.0f, roadHalfWidth - 1.3f) : 3.0f;
    if (pullingOver()) {
        lane = 0.5f * room;
        if ((pullOverLeft_ -= std::max(0.0f, v) * dt) <= 0.0f) {
            pullOverLeft_ = 0.0f;
            drive = false;
        }
    } else if (roadHalfWidth > 0.0f) {
        lane = std::clamp(lane, -room, room);
    }
    target += glm::vec3(lineDir.z, 0.0f, -lineDir.x) * lane;
    const glm::vec3 local = toLocal * (target - pos);
    const float angle = std::atan2(local.x, local.z);
    const float maxSteer = glm::radians(std::max(1.0f, car->maxSteerAngle));
    float steer = std::clamp(angle / maxSteer, -1.0f, 1.0f);

    glm::vec3 heading;
    along(segment_, t_, 0.0f, &heading);
    const float sure = std::clamp(skill, 0.0f, 1.0f);
    const float top = (maxSpeedKmh > 0.0f ? maxSpeedKmh : car->maxSpeed) / 3.6f * (0.6f + 0.4f * sure);
    // Pointing well away from the line (after a spin, out of a ditch): slow until it points along it.
    const float offLine = std::clamp((std::abs(angle) - 0.5f) / 1.5f, 0.0f, 0.7f);
    float tyres = 0.0f;
    for (const WheelController* w : car->wheels()) tyres += std::max(0.0f, w->grip);
    tyres = car->wheels().empty() ? 1.0f : tyres / static_cast<float>(car->wheels().size());
    float limit = std::min(top, cornerLimit(segment_, t_, heading, tyres)) * (1.0f - offLine);
    if (pullingOver()) limit = std::min(limit, kPullOverSpeed);
    targetKmh_ = limit * 3.6f;

    float throttle = 0.0f, brake = 0.0f;
    const float err = limit - v;
    if (err > 0.0f)
        throttle = std::clamp(0.35f + err / 4.0f, 0.0f, 0.55f + 0.45f * sure);
    else if (err < -1.5f && v > 0.5f)
        brake = std::clamp(-err / 6.0f, 0.2f, 1.0f);
    else
        throttle = 0.15f;

    // Traction control: ease off while the driven wheels spin much faster than the car goes.
    float wheelSpeed = 0.0f;
    int driven = 0;
    for (const WheelController* w : car->wheels())
        if (w->drive) {
            wheelSpeed += w->angularVelocity() * w->radius();
            ++driven;
        }
    if (driven > 0) wheelSpeed /= static_cast<float>(driven);
    // (a skilled driver keeps more of it on, a novice lifts right off).
    if (wheelSpeed > std::max(v, 0.0f) * 1.25f + 2.0f) throttle = std::min(throttle, 0.2f + 0.3f * sure);
    // Backing off helps against a wall, not on a slope the wheels spin on.
    const bool blocked = wheelSpeed < 2.0f;
    // Spinning its wheels on a slope or in soft ground it cannot get up: backing off would not help, so
    // it is put back on its line sooner.
    if (!blocked && troubleTime_ >= stuckSeconds) return recoverFrom(Trouble::Blocked);
    if (blocked && troubleTime_ >= stuckSeconds && troubleTime_ < stuckSeconds + kBackOffSeconds) {
        // Back off the obstacle, wheels turned the other way.
        throttle = 0.0f;
        brake = 1.0f;
        steer = -steer;
    }
    car->throttleInput = throttle;
    car->brakeInput = brake;
    car->steerInput = steer;
    car->handbrakeInput = 0.0f;
}

void AiDriver::recover() { recoverFrom(Trouble::None); }

void AiDriver::pullOver(float metres) {
    pullOverLeft_ = std::isfinite(metres) ? std::max(0.0f, metres) : 0.0f;
    if (pullOverLeft_ == 0.0f) drive = false;
}

void AiDriver::recoverFrom(Trouble trouble) {
    lastTrouble_ = trouble;
    lastTroubleAt_ = transform().position();
    if (segmentCount() == 0) return;
    glm::vec3 dir;
    // A little further along than where it got stuck, so a slope it could not climb is behind it; further
    // still each time it is stuck again soon after.
    const double now = Time::time();
    streak_ = now - lastRecovery_ < 12.0 ? streak_ + 1 : 0;
    lastRecovery_ = now;
    const float ahead = kRecoverAhead * static_cast<float>(1 + std::min(streak_, 6));
    glm::vec3 at = along(segment_, t_, ahead, &dir);
    Rigidbody* rb = getComponent<Rigidbody>();
    // Out of the water: further along the line until dry ground.
    for (int tries = 0; inWater && inWater(at) && tries < 40; ++tries)
        at = along(segment_, t_, ahead + 5.0f * static_cast<float>(tries + 1), &dir);
    // Not onto another racer (nor onto its roof): further on until the spot is clear.
    auto taken = [&](glm::vec3 q) {
        for (const Handle<GameObject>& h : traffic) {
            const GameObject* other = h.get();
            if (other && other != gameObject() && other->activeInHierarchy() &&
                glm::length(flat(other->transform().position() - q)) < kClearance)
                return true;
        }
        return false;
    };
    for (int tries = 0; taken(at) && tries < 10; ++tries)
        at = along(segment_, t_, ahead + kClearance * static_cast<float>(tries + 1), &dir);
    float groundY = at.y;
    RaycastHit hit;
    const glm::vec3 from{at.x, std::max(at.y, transform().position().y) + 40.0f, at.z};
    if (PhysicsWorld::get().raycast(from, {0.0f, -1.0f, 0.0f}, 200.0f, hit, TriggerQuery::Ignore, rb))
        groundY = hit.point.y;
    const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
    transform().setPosition({at.x, groundY + 1.0f, at.z});
    transform().setEulerAngles({0.0f, yaw, 0.0f});
    if (rb) {
        rb->setVelocity(glm::vec3(0.0f));
        rb->setAngularVelocity(glm::vec3(0.0f));
    }
    troubleTime_ = upsideDownTime_ = waterTime_ = offLineTime_ = noProgressTime_ = 0.0f;
    needLocate_ = false;
    ++recoveries_;
    recovered.raise();
}

}  // namespace br
