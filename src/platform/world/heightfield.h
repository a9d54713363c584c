#pragma once
// A square grid of heights centred on the origin, with the surface painted at each sample. One height
// array serves collision (Bullet's heightfield shape reads it in place) and drawing, so what is seen is
// what is hit. Each cell is split into two triangles along the diagonal from its (x0, z1) corner to its
// (x1, z0) corner, as the collision shape splits it, so heightAt() agrees with a ray.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/physics/surface.h"

namespace br {

/// What a sample of the ground is taken by; props keep to free ground.
enum class GroundUse : uint8_t { Free, Road, Pad, Water };

class Heightfield {
  public:
    /// `resolution` samples along each edge (at least 2) over `size` metres.
    Heightfield(int resolution, float size);

    int resolution() const { return n_; }
    float size() const { return size_; }
    /// Metres between neighbouring samples.
    float cell() const { return cell_; }
    /// World x (or z) of sample index 0.
    float origin() const { return -0.5f * size_; }

    /// Sample at grid index (i along x, j along z); indices are clamped to the grid.
    float sample(int i, int j) const;
    void setSample(int i, int j, float h);
    SurfaceKind surfaceSample(int i, int j) const;
    void paint(int i, int j, SurfaceKind kind);
    GroundUse useSample(int i, int j) const;
    void setUse(int i, int j, GroundUse use);
    /// The use of the sample nearest (x, z).
    GroundUse useAt(float x, float z) const;
    /// World position of a sample.
    glm::vec3 point(int i, int j) const;

    /// Heights row by row along x (index j * resolution + i); Bullet reads this array in place.
    const std::vector<float>& heights() const { return heights_; }
    float minHeight() const;
    float maxHeight() const;

    /// Ground height at a world (x, z), metres, on the collision triangles; clamped to the edge outside.
    float heightAt(float x, float z) const;
    /// Upward unit normal of the triangle under (x, z).
    glm::vec3 normalAt(float x, float z) const;
    /// Smooth normal at a sample (central differences), for drawing.
    glm::vec3 sampleNormal(int i, int j) const;
    /// The surface painted at the sample nearest (x, z).
    SurfaceKind surfaceAt(float x, float z) const;
    /// True when (x, z) lies on the grid.
    bool contains(float x, float z) const;

    /// Grid coordinates (fractional) of a world (x, z).
    glm::vec2 toGrid(float x, float z) const;
    /// Index of the sample nearest (x, z), clamped to the grid.
    glm::ivec2 nearest(float x, float z) const;

  private:
    size_t indexOf(int i, int j) const;
    int n_;
    float size_, cell_;
    std::vector<float> heights_;
    std::vector<uint8_t> surfaces_;
    std::vector<uint8_t> uses_;
};

}  // namespace br
