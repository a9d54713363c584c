#pragma once
// Visual drivetrain parts that follow the moving wheels: a suspension spring, an axle with its
// differential housing, and a drive shaft. Each moves its object to an anchor, stretches one part to
// span two moving points (a part spans 0.497 m at scale 1), places it at one end and aims its object at
// the other. Purely visual: no forces, no physics values.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class Transform;

/// Length a stretched part spans at scale 1, metres.
inline constexpr float kStretchUnit = 0.497f;

class SuspensionSystem : public Copyable<SuspensionSystem> {
  public:
    Handle<GameObject> UP, DOWN, SPRING, ConnectPoint;
    void lateUpdate() override;
};

class Differential : public Copyable<Differential> {
  public:
    Handle<GameObject> LEFT, RIGHT, SPRING, CENTER;
    void lateUpdate() override;
};

class CenterDifferential : public Copyable<CenterDifferential> {
  public:
    Handle<GameObject> CENTER, DIFF, SHAFT, ConnectPoint;
    void lateUpdate() override;
};

}  // namespace br
