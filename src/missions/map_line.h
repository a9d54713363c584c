#pragma once
// The route line of a mission level: every frame while it has a target, the way over the scene's
// navigation mesh from this object (the player's vehicle carries it) to the target, drawn by the line
// renderer on the same object through the path's corners. No way, no line.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/nav/nav_mesh.h"

namespace br {

class LineRenderer;

class MapLine : public Copyable<MapLine> {
  public:
    /// The registered route line, or null.
    static MapLine* instance();

    /// The goal; no line while empty.
    Handle<GameObject> target;
    /// The line runs this far above the path (metres), and through every polygon the path crosses, so
    /// that the ground between two turns does not bury it.
    float lift = 0.3f;

    void awake() override;
    void start() override;
    void update() override;
    /// Recomputes the way to the target and hands its corners to the line.
    void paths();
    /// The last way computed (kept and reused from frame to frame).
    const NavMeshPath& path() const { return path_; }

  private:
    Handle<LineRenderer> line_;
    NavMeshPath path_;
};

}  // namespace br
