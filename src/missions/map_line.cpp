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
    NavMeshSurface::calculatePath(transform().position(), goal->transform().position(), path_, true);
    if (!line) return;
    // A way that stops short of the goal is no way to it.
    if (path_.status != NavPathStatus::Complete) {
        line->setPositionCount(0);
        return;
    }
    line->setPositionCount(static_cast<int>(path_.corners.size()));
    for (size_t i = 0; i < path_.corners.size(); ++i)
        line->setPosition(static_cast<int>(i), path_.corners[i] + glm::vec3(0.0f, lift, 0.0f));
}

}  // namespace br
