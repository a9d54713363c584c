#pragma once
// Seeded gradient noise for terrain and scattering. Pure integer hashing and float arithmetic, so the same
// seed gives the same numbers on every run of the same build (no library random engines).

#include <cstdint>

namespace br::noise {

/// A well-mixed 32-bit hash of three integers.
uint32_t hash(uint32_t a, uint32_t b, uint32_t c);
/// A number in [0, 1) from a hash of three integers.
float unit(uint32_t a, uint32_t b, uint32_t c);

/// Gradient noise in about [-1, 1] at (x, y), smooth, with features about one unit apart.
float gradient(float x, float y, uint32_t seed);

/// Layers of gradient noise: `octaves` layers, each twice as fine and half as strong; about [-1, 1].
float fractal(float x, float y, int octaves, uint32_t seed);

/// A small deterministic random sequence (xorshift) for scattering.
class Sequence {
  public:
    explicit Sequence(uint32_t seed) : state_(hash(seed, 0x9e3779b9u, 17u) | 1u) {}
    uint32_t next();
    /// [0, 1).
    float unit();
    /// [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

  private:
    uint32_t state_;
};

}  // namespace br::noise
