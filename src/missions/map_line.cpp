#include "missions/map_line.h"

#include "missions/instance_slot.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/render/line_renderer.h"

namespace br {

MapLine* MapLine::instance() { return registeredInstance<MapLine>(); }

void MapLine::awake() { registerInstance(this); }

void MapLine::start() {
    line_ = gameObject()->getComponent<LineRenderer>();
    path_.clear();
}

void MapLine::update() {
    if (target.get()) {
        paths();
    } else if (LineRenderer* line = line_.get(); line && line->positionCount() > 0) {
        // A goal that is gone (or was taken away) leaves no stale line behind.
        path_.clear();
        line->setPositionCount(0);
    }
}

void MapLine::paths() {
    GameObject* goal = target.get();
    LineRenderer* line = line_.get();
    if (!goal) return;
    NavMeshSurface::calculatePath(transform().position(), goal->transform().position(), path_);
    if (!line) return;
    // A way that stops short of the goal is no way to it.
    if (path_.status != NavPathStatus::Complete) {
        line->setPositionCount(0);
        return;
    }
    line->setPositions(path_.corners);
}

}  // namespace br
