/*
 * Turns integers into repeatable pseudo-random numbers and builds smooth noise on them.
 * `gradient()` hashes the four lattice points around a position and blends their slopes, and
 * `fractal()` sums layers of it. `Sequence` is separate: it uses the hash for its starting state
 * and then steps on its own.
 */
#include "platform/world/noise.h"

#include <cmath>

namespace br::noise {

uint32_t hash(uint32_t a, uint32_t b, uint32_t c) {
    // Three rounds of multiply-xorshift mixing; enough that neighbouring lattice points look unrelated.
    uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ c * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float unit(uint32_t a, uint32_t b, uint32_t c) {
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and rounding cannot
    // reach 1.
    return static_cast<float>(hash(a, b, c) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells join without
// a crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Dot product of the lattice point's gradient (one of 16 directions) with the offset to it.
float corner(int ix, int iy, uint32_t seed, float dx, float dy) {
    constexpr float kDirs[16][2] = {
        {1.0f, 0.0f},  {0.9239f, 0.3827f},   {0.7071f, 0.7071f},   {0.3827f, 0.9239f},
        {0.0f, 1.0f},  {-0.3827f, 0.9239f},  {-0.7071f, 0.7071f},  {-0.9239f, 0.3827f},
        {-1.0f, 0.0f}, {-0.9239f, -0.3827f}, {-0.7071f, -0.7071f}, {-0.3827f, -0.9239f},
        {0.0f, -1.0f}, {0.3827f, -0.9239f},  {0.7071f, -0.7071f},  {0.9239f, -0.3827f}};
    const uint32_t h = hash(static_cast<uint32_t>(ix), static_cast<uint32_t>(iy), seed) & 15u;
    return kDirs[h][0] * dx + kDirs[h][1] * dy;
}

}  // namespace

float gradient(float x, float y, uint32_t seed) {
    // Floor, not a cast, keeps negative positions in the right cell: -0.25 belongs to cell -1 with
    // offset 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float dx = x - fx, dy = y - fy;
    const float u = fade(dx), v = fade(dy);
    const float a = corner(ix, iy, seed, dx, dy);
    const float b = corner(ix + 1, iy, seed, dx - 1.0f, dy);
    const float c = corner(ix, iy + 1, seed, dx, dy - 1.0f);
    const float d = corner(ix + 1, iy + 1, seed, dx - 1.0f, dy - 1.0f);
    const float ab = a + (b - a) * u, cd = c + (d - c) * u;
    // The raw range is about +-0.7; scale it to about +-1.
    return (ab + (cd - ab) * v) * 1.4f;
}

float fractal(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f, scale = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        // A different seed per layer keeps the layers from repeating one pattern.
        sum += amplitude * gradient(x * scale, y * scale, seed + static_cast<uint32_t>(o) * 1013u);
        norm += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    // Dividing by the summed strengths (1.75 for three layers) keeps the range of one layer; zero
    // octaves give 0.
    return norm > 0.0f ? sum / norm : 0.0f;
}

uint32_t Sequence::next() {
    // Zero would stay zero for good, which is why the constructor forces the lowest bit on.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float Sequence::unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

}  // namespace br::noise
