/*
 * Sorts a world's props once into square ground cells and then collects, for each pass, the
 * matrices of the props to draw by detail level and kind. The constructor lays the props out cell
 * by cell in one array, so a cell is a first index and a count, with a box around the bounding
 * spheres of its props. The selection drops whole cells by that box first and tests single props
 * only in the cells that remain.
 */
#include "render/prop_cells.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>

#include "render/frustum.h"

namespace br {

// Empties the lists but keeps their storage, so a selection used again for each pass stops
// allocating once it has grown.
void PropSelection::clear() {
    for (auto& level : matrices)
        for (auto& list : level) list.clear();
    cellsLookedAt = cellsCulled = 0;
}

int PropSelection::count() const {
    size_t n = 0;
    for (const auto& level : matrices)
        for (const auto& list : level) n += list.size();
    return static_cast<int>(n);
}

// Returns the centre in xyz and the radius in w, taken from the box around all turned corners. A
// single box part of scale 1 gives a radius of half the square root of 3, about 0.87.
glm::vec4 PropCells::bounds(PropKind kind, EnvironmentKind env) {
    const PropShape& shape = propShape(kind, env);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const PropPart& part : shape.parts) {
        // A part is a unit primitive (a plane is 10 m across, a capsule 2 high) scaled, turned and moved:
        // its turned corners bound it.
        const glm::mat3 turn = glm::mat3_cast(glm::quat(glm::radians(part.euler)));
        const float unit = part.primitive == Primitive::Plane ? 5.0f : 0.5f;
        const float high = part.primitive == Primitive::Capsule ? 1.0f : 0.5f;
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 corner{(c & 1) ? unit : -unit, (c & 2) ? high : -high, (c & 4) ? unit : -unit};
            const glm::vec3 p = part.offset + turn * (corner * part.scale);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    // Without parts lo and hi still hold their start values, which would yield a useless huge
    // radius.
    if (shape.parts.empty()) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {0.5f * (lo + hi), 0.5f * glm::length(hi - lo)};
}

PropCells::PropCells(const std::vector<PropInstance>& props, EnvironmentKind env) {
    std::array<glm::vec4, kPropKindCount> kindBounds;
    for (int k = 0; k < kPropKindCount; ++k)
        kindBounds[static_cast<size_t>(k)] = bounds(static_cast<PropKind>(k), env);

    std::map<std::pair<int, int>, std::vector<size_t>> byCell;
    for (size_t i = 0; i < props.size(); ++i) {
        const glm::vec3 p = props[i].position;
        // Rounds down rather than towards zero: a prop at x = -1 belongs to cell -1, while a bare
        // cast would put it in cell 0 with its neighbour at +1.
        byCell[{static_cast<int>(std::floor(p.x / kCellSize)), static_cast<int>(std::floor(p.z / kCellSize))}]
            .push_back(i);
    }
    cellOfProp_.assign(props.size(), -1);
    items_.reserve(props.size());
    cells_.reserve(byCell.size());
    for (const auto& [key, members] : byCell) {
        Cell cell;
        cell.first = items_.size();
        for (size_t i : members) {
            const PropInstance& p = props[i];
            const glm::vec4 b = kindBounds[static_cast<size_t>(p.kind)];
            Item item;
            item.matrix = p.matrix();
            item.center = glm::vec3(item.matrix * glm::vec4(glm::vec3(b), 1.0f));
            item.radius = b.w * p.scale;
            item.rank = p.rank;
            item.kind = p.kind;
            item.decorative = propShape(p.kind, env).decorative();
            // The box grows around whole spheres, not positions, so a prop that hangs over the
            // edge of its 32 m square is still found when only that part is in view.
            cell.lo = glm::min(cell.lo, item.center - glm::vec3(item.radius));
            cell.hi = glm::max(cell.hi, item.center + glm::vec3(item.radius));
            cellOfProp_[i] = static_cast<int>(cells_.size());
            items_.push_back(item);
        }
        cell.count = members.size();
        cells_.push_back(cell);
    }
}

void PropCells::select(const PropView& view, const Frustum& frustum, PropSelection& out) const {
    for (const Cell& cell : cells_) {
        // The point of the box nearest to the eye, or the eye itself when it is inside, which
        // makes the distance 0.
        const glm::vec3 nearest = glm::clamp(view.eye, cell.lo, cell.hi);
        if (glm::distance(nearest, view.eye) > view.drawDistance || !frustum.intersects(cell.lo, cell.hi)) {
            ++out.cellsCulled;
            continue;
        }
        ++out.cellsLookedAt;
        for (size_t i = cell.first; i < cell.first + cell.count; ++i) {
            const Item& item = items_[i];
            // The rank belongs to the prop, so a given density drops the same props in each frame
            // and nothing flickers. At 0.35 a decorative prop of rank 0.4 goes; the others ignore
            // density.
            if (item.decorative && item.rank >= view.density) continue;
            const float d = glm::distance(item.center, view.eye);
            if (d - item.radius > view.drawDistance) continue;
            if (view.reachPerMetre > 0.0f && d > item.radius * view.reachPerMetre) continue;
            if (!frustum.intersects(item.center, item.radius)) continue;
            int level = 0;
            // With a radius of 2 m and levelFrom {15, 40}, level 0 lasts up to 30 m, level 1 up to
            // 80 m and level 2 beyond. A first entry of 0 rules level 0 out.
            while (level < kPropLevels - 1 && d >= item.radius * view.levelFrom[static_cast<size_t>(level)])
                ++level;
            out.matrices[static_cast<size_t>(level)][static_cast<size_t>(item.kind)].push_back(item.matrix);
        }
    }
}

}  // namespace br
