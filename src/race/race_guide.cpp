#include "race/race_guide.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_statistics.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"

namespace br {
namespace {

// Faster than this (m/s) counts as driving; slower holds the warning as it is.
constexpr float kMoving = 1.5f;

}  // namespace

RaceStatistics* RaceGuide::player() const {
    const RaceManager* m = race.get();
    return m ? m->player() : nullptr;
}

std::optional<glm::vec3> RaceGuide::nextCheckpoint() const {
    const RaceManager* m = race.get();
    const RaceStatistics* p = player();
    if (!m || !p || p->finished || m->checkpoints.empty()) return std::nullopt;
    const size_t next = static_cast<size_t>(p->nextCheckpoint);
    if (next >= m->checkpoints.size()) return std::nullopt;
    return m->checkpoints[next].position;
}

void RaceGuide::start() {
    // Each gate's own look, to give back when it is no longer the next one.
    own_.clear();
    for (const Handle<GameObject>& h : gates) {
        std::vector<std::shared_ptr<Material>> looks;
        if (GameObject* g = h.get())
            for (MeshRenderer* r : g->getComponentsInChildren<MeshRenderer>(true))
                looks.push_back(r->sharedMaterial);
        own_.push_back(std::move(looks));
    }
    if (const RaceStatistics* p = player()) {
        grid_ = p->transform().position();
        gridForward_ = p->transform().forward();
        haveGrid_ = true;
    }
    if (GameObject* w = wrongWay.get()) w->setActive(false);
}

void RaceGuide::light(int next) {
    if (next == lit_) return;
    lit_ = next;
    for (size_t i = 0; i < gates.size() && i < own_.size(); ++i) {
        GameObject* g = gates[i].get();
        if (!g) continue;
        const std::vector<MeshRenderer*> parts = g->getComponentsInChildren<MeshRenderer>(true);
        for (size_t k = 0; k < parts.size() && k < own_[i].size(); ++k)
            parts[k]->sharedMaterial = static_cast<int>(i) == next && nextLook ? nextLook : own_[i][k];
    }
}

void RaceGuide::steerWarning(const RaceStatistics& p, float dt) {
    const RaceManager* m = race.get();
    const glm::vec3 at = p.transform().position();
    glm::vec3 velocity{0.0f};
    if (const auto* rb = p.getComponent<Rigidbody>()) velocity = rb->velocity();
    glm::vec3 nose = p.transform().forward();
    nose.y = 0.0f;
    nose = glm::length(nose) > 1e-3f ? glm::normalize(nose) : glm::vec3(0.0f, 0.0f, 1.0f);
    // The way to the next checkpoint where the car is.
    glm::vec3 way{0.0f};
    if (m && !m->course.empty()) {
        const CourseLine& c = m->course;
        const float s = c.along(at);
        const float goal = c.along(m->checkpoints[static_cast<size_t>(p.nextCheckpoint)].position);
        // On an open course a car past its checkpoint (it went round it) gets to it by going back.
        way = c.directionAt(s) * (c.loop() || c.ahead(s, goal) >= 0.0f ? 1.0f : -1.0f);
    } else if (const std::optional<glm::vec3> goal = nextCheckpoint()) {
        const glm::vec3 to{goal->x - at.x, 0.0f, goal->z - at.z};
        if (glm::length(to) > 1e-3f) way = glm::normalize(to);
    }
    // Driving the wrong way: the nose turned away from the way on and the car going where it points. A
    // car rolling back with its nose the right way is not lost; one turned round again is not either.
    const float facing = glm::dot(nose, way);
    if (facing > 0.3f) {
        away_ = 0.0f;
        warning_ = false;
    } else if (facing < 0.0f && glm::dot(velocity, nose) > kMoving && glm::dot(velocity, way) < -kMoving) {
        away_ += dt;
        if (away_ >= wrongWaySeconds) warning_ = true;
    }
}

void RaceGuide::update() {
    RaceManager* m = race.get();
    RaceStatistics* p = player();
    const std::optional<glm::vec3> goal = nextCheckpoint();
    light(goal ? p->nextCheckpoint : -1);
    if (!goal) warning_ = false;
    if (goal && m->state() == RaceManager::State::Racing)
        steerWarning(*p, Time::deltaTime());
    else
        away_ = 0.0f;
    if (GameObject* w = wrongWay.get(); w && w->activeSelf() != warning_) w->setActive(warning_);

    if (GameObject* arrow = pointer.get()) {
        if (arrow->activeSelf() != goal.has_value()) arrow->setActive(goal.has_value());
        if (goal) {
            const glm::vec3 from = arrow->transform().position();
            if (glm::length(glm::vec2(goal->x - from.x, goal->z - from.z)) > 1e-3f)
                arrow->transform().lookAt({goal->x, from.y, goal->z});
        }
    }

    LineRenderer* l = line.get();
    if (!l) return;
    if (!goal) {
        if (l->positionCount() > 0) l->setPositionCount(0);
        return;
    }
    const glm::vec3 car = p->transform().position();
    std::vector<glm::vec3> way;
    if (!m->course.empty()) {
        const CourseLine& c = m->course;
        const float s = c.along(car), g = c.along(*goal);
        if (c.loop() || c.ahead(s, g) >= 0.0f) {
            way = c.stretch(s, g);
        } else {
            way = c.stretch(g, s);
            std::reverse(way.begin(), way.end());
        }
        // From under the car (it may be off the course) to the gate itself.
        if (!way.empty()) way.front() = {car.x, way.front().y, car.z};
        way.push_back(*goal);
    } else {
        way = {car, *goal};
    }
    for (glm::vec3& q : way) q.y += lift;
    l->setPositions(way);
}

bool RaceGuide::resetPlace(glm::vec3& at, glm::vec3& forward) const {
    const RaceManager* m = race.get();
    const RaceStatistics* p = player();
    if (!m || !p) return false;
    const int gates = static_cast<int>(m->checkpoints.size());
    // The last gate passed: the one before the next, the finish once a lap is done.
    const int last = p->nextCheckpoint > 0 ? p->nextCheckpoint - 1 : (p->lapsDone > 0 ? gates - 1 : -1);
    if (last < 0 || last >= gates) {
        if (!haveGrid_) return false;
        at = grid_;
        forward = gridForward_;
        return true;
    }
    const RaceCheckpoint& gate = m->checkpoints[static_cast<size_t>(last)];
    constexpr float kPast = 4.0f;
    if (!m->course.empty()) {
        const float s = m->course.along(gate.position) + kPast;
        at = m->course.pointAt(s);
        forward = m->course.directionAt(s);
    } else {
        forward = glm::normalize(glm::vec3(gate.direction.x, 0.0f, gate.direction.z));
        at = gate.position + forward * kPast;
    }
    return true;
}

}  // namespace br
