/*
 * Keeps three arrays of equal length, one entry per grid sample, for height, painted surface and
 * use, and answers questions by grid index or by world position. World positions go through
 * `toGrid()` first; surface and use then take the nearest sample, while height and normal work on
 * the triangle under the point. Reads clamp to the grid, but writes outside it are dropped.
 */
#include "platform/world/heightfield.h"

#include <algorithm>
#include <cmath>

namespace br {

// At least two samples per edge keep the division by `n_ - 1` valid: 5 samples over 100 m give
// cells of 25 m. The members depend on one another in declaration order. Filling `uses_` with 0
// marks all ground as Free.
Heightfield::Heightfield(int resolution, float size)
    : n_(std::max(resolution, 2)),
      size_(size > 0.0f && std::isfinite(size) ? size : 1.0f),
      cell_(size_ / static_cast<float>(n_ - 1)),
      heights_(static_cast<size_t>(n_) * static_cast<size_t>(n_), 0.0f),
      surfaces_(heights_.size(), 0),
      uses_(heights_.size(), 0) {}

size_t Heightfield::indexOf(int i, int j) const {
    i = std::clamp(i, 0, n_ - 1);
    j = std::clamp(j, 0, n_ - 1);
    return static_cast<size_t>(j) * static_cast<size_t>(n_) + static_cast<size_t>(i);
}

GroundUse Heightfield::useSample(int i, int j) const { return static_cast<GroundUse>(uses_[indexOf(i, j)]); }

void Heightfield::setUse(int i, int j, GroundUse use) {
    // Dropped rather than clamped, so a shape drawn past the edge does not smear onto the border
    // samples.
    if (i < 0 || j < 0 || i >= n_ || j >= n_) return;
    uses_[indexOf(i, j)] = static_cast<uint8_t>(use);
}

GroundUse Heightfield::useAt(float x, float z) const {
    const glm::ivec2 s = nearest(x, z);
    return useSample(s.x, s.y);
}

glm::ivec2 Heightfield::nearest(float x, float z) const {
    // A NaN would pass through the clamp below and has no meaningful integer, so such input gets
    // sample (0, 0).
    if (!std::isfinite(x) || !std::isfinite(z)) return {0, 0};
    const float last = static_cast<float>(n_ - 1);
    const glm::vec2 g = glm::clamp(toGrid(x, z), glm::vec2(0.0f), glm::vec2(last));
    return {static_cast<int>(std::lround(g.x)), static_cast<int>(std::lround(g.y))};
}

float Heightfield::sample(int i, int j) const {
    i = std::clamp(i, 0, n_ - 1);
    j = std::clamp(j, 0, n_ - 1);
    return heights_[static_cast<size_t>(j) * static_cast<size_t>(n_) + static_cast<size_t>(i)];
}

void Heightfield::setSample(int i, int j, float h) {
    // Refusing NaN and infinity keeps the heights finite for the interpolation and for Bullet,
    // which reads the array directly.
    if (i < 0 || j < 0 || i >= n_ || j >= n_ || !std::isfinite(h)) return;
    heights_[static_cast<size_t>(j) * static_cast<size_t>(n_) + static_cast<size_t>(i)] = h;
}

SurfaceKind Heightfield::surfaceSample(int i, int j) const {
    i = std::clamp(i, 0, n_ - 1);
    j = std::clamp(j, 0, n_ - 1);
    return static_cast<SurfaceKind>(
        surfaces_[static_cast<size_t>(j) * static_cast<size_t>(n_) + static_cast<size_t>(i)]);
}

void Heightfield::paint(int i, int j, SurfaceKind kind) {
    if (i < 0 || j < 0 || i >= n_ || j >= n_) return;
    surfaces_[static_cast<size_t>(j) * static_cast<size_t>(n_) + static_cast<size_t>(i)] =
        static_cast<uint8_t>(kind);
}

glm::vec3 Heightfield::point(int i, int j) const {
    return {origin() + cell_ * static_cast<float>(i), sample(i, j), origin() + cell_ * static_cast<float>(j)};
}

// The grid has at least four samples, so there is an element to dereference. Each call scans the
// whole array.
float Heightfield::minHeight() const { return *std::min_element(heights_.begin(), heights_.end()); }
float Heightfield::maxHeight() const { return *std::max_element(heights_.begin(), heights_.end()); }

glm::vec2 Heightfield::toGrid(float x, float z) const {
    return {(x - origin()) / cell_, (z - origin()) / cell_};
}

bool Heightfield::contains(float x, float z) const {
    const glm::vec2 g = toGrid(x, z);
    const float last = static_cast<float>(n_ - 1);
    // The edges count as inside. A NaN fails these comparisons and so lies outside.
    return g.x >= 0.0f && g.y >= 0.0f && g.x <= last && g.y <= last;
}

namespace {

// The cell under a grid point and the offsets inside it, clamped to the grid.
struct CellAt {
    int i, j;
    float u, v;
};

CellAt cellAt(glm::vec2 g, int n) {
    const float last = static_cast<float>(n - 1);
    g = glm::clamp(g, glm::vec2(0.0f), glm::vec2(last));
    // Stopping at n - 2 leaves a neighbour at i + 1: with n = 5, a point on the far edge at 4.0
    // gets cell 3 and offset 1.0.
    int i = std::min(static_cast<int>(g.x), n - 2);
    int j = std::min(static_cast<int>(g.y), n - 2);
    return {i, j, g.x - static_cast<float>(i), g.y - static_cast<float>(j)};
}

}  // namespace

float Heightfield::heightAt(float x, float z) const {
    if (!std::isfinite(x) || !std::isfinite(z)) return sample(0, 0);
    const CellAt c = cellAt(toGrid(x, z), n_);
    const float h00 = sample(c.i, c.j), h10 = sample(c.i + 1, c.j), h01 = sample(c.i, c.j + 1),
                h11 = sample(c.i + 1, c.j + 1);
    // The diagonal is u + v = 1. With h00 = 0, h10 = 1, h01 = 2 and h11 = 5, the offsets (0.25,
    // 0.25) give 0.75 from the first triangle, and (0.75, 0.75) give 3.25 from the second, which
    // is measured back from h11.
    if (c.u + c.v <= 1.0f) return h00 + c.u * (h10 - h00) + c.v * (h01 - h00);
    return h11 + (1.0f - c.u) * (h01 - h11) + (1.0f - c.v) * (h10 - h11);
}

glm::vec3 Heightfield::normalAt(float x, float z) const {
    if (!std::isfinite(x) || !std::isfinite(z)) return {0.0f, 1.0f, 0.0f};
    const CellAt c = cellAt(toGrid(x, z), n_);
    const float h00 = sample(c.i, c.j), h10 = sample(c.i + 1, c.j), h01 = sample(c.i, c.j + 1),
                h11 = sample(c.i + 1, c.j + 1);
    // Slopes of the triangle's plane along x and z, per metre.
    float sx, sz;
    if (c.u + c.v <= 1.0f) {
        sx = (h10 - h00) / cell_;
        sz = (h01 - h00) / cell_;
    } else {
        // This triangle lacks the h00 corner, so both slopes are taken along the edges that meet
        // at h11.
        sx = (h11 - h01) / cell_;
        sz = (h11 - h10) / cell_;
    }
    return glm::normalize(glm::vec3(-sx, 1.0f, -sz));
}

glm::vec3 Heightfield::sampleNormal(int i, int j) const {
    const float sx = (sample(i + 1, j) - sample(i - 1, j)) / (2.0f * cell_);
    const float sz = (sample(i, j + 1) - sample(i, j - 1)) / (2.0f * cell_);
    return glm::normalize(glm::vec3(-sx, 1.0f, -sz));
}

SurfaceKind Heightfield::surfaceAt(float x, float z) const {
    const glm::ivec2 s = nearest(x, z);
    return surfaceSample(s.x, s.y);
}

}  // namespace br
