/*
 * Simulates short-lived particles on the CPU. Each update moves the living ones, removes those
 * past their life and then lets emit() add new ones; onEnable() uses emit() for the burst as well.
 * Launch direction, speed and life are drawn from the emitter's own random sequence, while
 * sizeOf() and colorOf() derive the look from the share of life used up.
 */
#include "platform/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace br {

float ParticleEmitter::random01() {
    // A small xorshift: every emitter is reproducible from its seed.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The low 24 bits over 2^24 fit a float exactly, so the result can be 0 but never 1.
    return static_cast<float>(seed_ & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

void ParticleEmitter::emit(int count) {
    const glm::vec3 origin = transform().position();
    const glm::vec3 up = transform().up();
    // A nearly vertical up axis is almost parallel to world Y, so the cross product would be close
    // to zero; X is used instead.
    glm::vec3 side =
        std::abs(up.y) < 0.9f ? glm::cross(up, glm::vec3(0.0f, 1.0f, 0.0f)) : glm::vec3(1.0f, 0.0f, 0.0f);
    side = glm::normalize(side);
    const glm::vec3 other = glm::cross(up, side);
    const float life = std::isfinite(lifetime) && lifetime > 0.0f ? lifetime : 0.0f;
    if (life <= 0.0f) return;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
        const float tilt = glm::radians(std::clamp(spread, 0.0f, 180.0f)) * random01();
        const float turn = 6.2831853f * random01();
        const glm::vec3 dir =
            up * std::cos(tilt) + (side * std::cos(turn) + other * std::sin(turn)) * std::sin(tilt);
        Particle p;
        p.position = origin;
        p.velocity = dir * (std::isfinite(speed) ? speed : 0.0f) * (0.6f + 0.4f * random01());
        p.life = life * (0.75f + 0.25f * random01());
        particles_.push_back(p);
    }
}

void ParticleEmitter::onEnable() {
    // Xorshift would stay at zero forever; this seed lies between 12345 and 77880. Enabling again
    // restarts the same sequence.
    seed_ = 12345u + static_cast<uint32_t>(serial() & 0xFFFFu);
    if (burst > 0) emit(burst);
}

void ParticleEmitter::update() {
    const float dt = Time::deltaTime();
    if (!(dt > 0.0f)) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += acceleration * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    if (!emitting || !(rate > 0.0f) || !std::isfinite(rate)) return;
    // The fraction carries over between frames: at rate 20 and dt 0.016 each frame owes 0.32, so
    // the fourth reaches 1.28, emits one particle and keeps 0.28.
    owed_ += rate * dt;
    const int now = static_cast<int>(owed_);
    owed_ -= static_cast<float>(now);
    emit(now);
}

float ParticleEmitter::sizeOf(const Particle& p) const {
    const float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    return startSize + (endSize - startSize) * t;
}

Color ParticleEmitter::colorOf(const Particle& p) const {
    const float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    return {startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
            startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t};
}

}  // namespace br
