#pragma once
// A particle emitter: small quads that fly out of their object, rise or fall, grow or shrink and fade
// from one colour to another over their lifetime. The window draws each particle as a quad facing the
// camera; headless they are simulated only, so tests can count them.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace br {

class ParticleEmitter : public Copyable<ParticleEmitter> {
  public:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float life = 1.0f;
    };

    /// Particles per second while emitting.
    float rate = 20.0f;
    bool emitting = true;
    /// Seconds each particle lives.
    float lifetime = 1.0f;
    /// Launch speed, m/s, within `spread` degrees of the object's up axis.
    float speed = 2.0f;
    float spread = 30.0f;
    /// Metres of quad edge at birth and at death.
    float startSize = 0.3f;
    float endSize = 0.8f;
    Color startColor{1.0f, 1.0f, 1.0f, 0.8f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    /// Added to the velocity each second (m/s^2).
    glm::vec3 acceleration{0.0f, -2.0f, 0.0f};
    /// Particles thrown out at once every time the emitter is switched on.
    int burst = 0;
    /// The most alive at once; further births wait.
    int maxParticles = 200;

    /// Throws `count` particles out now.
    void emit(int count);
    const std::vector<Particle>& particles() const { return particles_; }
    /// Size and colour of a particle at its age.
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;

    void onEnable() override;
    void update() override;

  private:
    float owed_ = 0.0f;
    uint32_t seed_ = 12345u;
    std::vector<Particle> particles_;
    float random01();
};

}  // namespace br
