#pragma once
// The layout formula of the peer scenes, written the same way in bench/peer/godot/bench.gd: static 2 m
// boxes on a square grid 4 m apart, their tops at 2 m; a 1 m box dropped from 1 m above each; a ray cast
// straight down onto the box nearest the middle of the grid.
#include <cmath>
#include <glm/glm.hpp>

namespace br::peer {

constexpr float kStaticSize = 2.0f;
constexpr float kDroppedSize = 1.0f;
constexpr float kSpacing = 4.0f;
constexpr float kGroundSize = 2000.0f;
constexpr float kRayLength = 100.0f;
constexpr int kSteps = 1000;

inline int gridSide(int count) { return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))); }

inline glm::vec3 staticBoxPosition(int i, int count) {
    int side = gridSide(count);
    return {kSpacing * static_cast<float>(i % side), 1.0f, kSpacing * static_cast<float>(i / side)};
}

inline glm::vec3 droppedBoxPosition(int i, int count) {
    glm::vec3 p = staticBoxPosition(i, count);
    return {p.x, 3.5f, p.z};
}

inline glm::vec3 rayOrigin(int count) {
    int side = gridSide(count);
    glm::vec3 p = staticBoxPosition(side / 2 * side + side / 2, count);
    return {p.x, 50.0f, p.z};
}

}  // namespace br::peer
