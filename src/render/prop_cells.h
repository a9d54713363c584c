#pragma once
// The props of a world sorted into square cells of the ground, so that a pass looks at the cells in its
// view instead of at every prop, and each prop it keeps picks a level of detail by its distance: the
// full primitives near the camera, coarser ones further off, and small props left out past a reach that
// grows with their size. Free of OpenGL, so the choice can be checked without a window.

#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "platform/world/props.h"

namespace br {

class Frustum;

/// Levels of detail of a prop: 0 the full primitives, then coarser ones.
inline constexpr int kPropLevels = 3;

/// Segments around and rings from pole to pole of the round primitives at each level.
struct PropLevelShape {
    int segments;
    int rings;
};
inline constexpr std::array<PropLevelShape, kPropLevels> kPropLevelShapes{{{24, 12}, {12, 6}, {7, 4}}};

/// What one pass asks of the props.
struct PropView {
    glm::vec3 eye{0.0f};
    /// Props whose bounds lie past this from the eye are left out (metres).
    float drawDistance = 1000.0f;
    /// Share of the decorative props drawn (their rank below it).
    float density = 1.0f;
    /// A prop of bounding radius r is drawn at level 1 from r times the first of these metres away, at
    /// level 2 from r times the second: the levels follow its size on the screen.
    std::array<float, kPropLevels - 1> levelFrom{15.0f, 40.0f};
    /// A prop of bounding radius r is left out past r times this (0: never).
    float reachPerMetre = 0.0f;
};

/// The props a pass draws: their matrices by level and kind.
struct PropSelection {
    std::array<std::array<std::vector<glm::mat4>, kPropKindCount>, kPropLevels> matrices;
    int cellsLookedAt = 0;
    int cellsCulled = 0;
    void clear();
    int count() const;
};

class PropCells {
  public:
    static constexpr float kCellSize = 32.0f;

    PropCells(const std::vector<PropInstance>& props, EnvironmentKind env);

    /// Appends to `out` what of the props `view` shows inside `frustum`.
    void select(const PropView& view, const Frustum& frustum, PropSelection& out) const;

    size_t cellCount() const { return cells_.size(); }
    /// The index of the cell holding prop `i` of the list given to the constructor.
    int cellOf(size_t i) const { return cellOfProp_[i]; }
    /// Bounds of a cell (every part of every prop in it lies inside).
    glm::vec3 cellMin(int cell) const { return cells_[static_cast<size_t>(cell)].lo; }
    glm::vec3 cellMax(int cell) const { return cells_[static_cast<size_t>(cell)].hi; }

    /// The sphere around every part of a prop of this kind at scale 1, in the prop's own space.
    static glm::vec4 bounds(PropKind kind, EnvironmentKind env);

  private:
    struct Item {
        glm::mat4 matrix;
        glm::vec3 center;  // of its bounding sphere, world metres
        float radius;
        float rank;
        PropKind kind;
        bool decorative;
    };
    struct Cell {
        glm::vec3 lo{1e30f}, hi{-1e30f};
        size_t first = 0, count = 0;
    };
    std::vector<Item> items_;  // cell by cell
    std::vector<Cell> cells_;
    std::vector<int> cellOfProp_;
};

}  // namespace br
