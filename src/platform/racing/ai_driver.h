#pragma once
// The racing kit's AI driver: drives the car controller on its object along a line of waypoints, at a
// speed it can hold through the corners ahead, and gets itself out of trouble.
//
//   auto* ai = vehicle->addComponent<AiDriver>();
//   ai->setRoute({a, b, c}, /*loop=*/false);   // world points, metres
//   ...                                         // it drives from its next fixed step on
//   if (ai->arrived()) ...                      // a route that does not loop ends at its last point
//
// Steering aims at a point `lookAhead` metres (plus half a metre per m/s) further along the line. Speed:
// the car's top speed scaled by skill, and no faster than lets it take each bend ahead (read from the
// heading change of the line) with the sideways acceleration its tyres have there, braking at what they
// have on the way. What the tyres have: `cornerGrip` (and `brakeDecel`) for road tyres on asphalt, times
// the grip of the car's tyres and of the ground along the line (read once from the colliders under it:
// snow, ice, sand), times the share of it that the driver's skill dares to use.
//
// Trouble, checked only while it wants to drive:
//   slow   below 2 m/s forward for `stuckSeconds` with its wheels not spinning (against a wall): it
//          backs off for a second with the wheels turned the other way, then drives on; with its wheels
//          spinning (a slope or soft ground it cannot get up) it is put back on the line at once;
//   stuck  still slow `resetSeconds` after the trouble began, upside down or on its side for
//          `upsideDownSeconds`, in water (inWater) for half a second, below `fallLimit`, more than 15 m
//          off the road for 3 s, or within 10 m of one place for 10 s: it is put back on the line
//          (recover()) upright and at rest.
// While a RaceStatistics on the same object says it may not drive (the countdown), it holds the brakes.
// A vehicle of `traffic` close ahead and in its way makes it move over to the side with more room.

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace br {

class CarController;
class GameObject;

class AiDriver : public Component {
  public:
    /// Why it was last put back on its line.
    enum class Trouble { None, Fallen, Overturned, InWater, Blocked, OffLine, NoProgress };

    /// Follows `points` (world, metres; heights are used only to put the vehicle back); with `loop` the
    /// last point leads back to the first. Starts from the point nearest the vehicle.
    void setRoute(std::vector<glm::vec3> points, bool loop);
    const std::vector<glm::vec3>& route() const { return route_; }
    bool loops() const { return loop_; }

    /// 0..1: share of the car's top speed it drives at (60 % to 100 %), of the grip it dares to use in
    /// bends and under braking (50 % to 90 %) and of the throttle it gives (70 % to 100 %).
    float skill = 0.8f;
    /// Metres ahead on the line that it steers at, at a standstill.
    float lookAhead = 7.0f;
    /// Sideways acceleration road tyres have on asphalt, m/s^2 (the ground and tyres scale it).
    float cornerGrip = 7.5f;
    /// Deceleration road tyres have on asphalt, m/s^2 (the ground and tyres scale it).
    float brakeDecel = 7.0f;
    /// Metres to the right of the line it drives (so opponents do not all take the same line).
    float laneOffset = 0.0f;
    /// Half the width of the road it drives, metres: moving over to pass stays on it. 0: no limit.
    float roadHalfWidth = 0.0f;
    /// Top speed, km/h; 0 uses the car controller's.
    float maxSpeedKmh = 0.0f;
    /// A route that does not loop is done within this many metres of its last point.
    float arriveDistance = 6.0f;
    /// False: it takes its foot off and brakes (the route and progress are kept).
    bool drive = true;

    float stuckSeconds = 2.0f;
    float resetSeconds = 4.0f;
    float upsideDownSeconds = 1.5f;
    /// Below this height (metres) the vehicle has fallen off the world.
    float fallLimit = -30.0f;
    /// Vehicles to pass rather than run into (the other racers); its own object may be among them.
    std::vector<Handle<GameObject>> traffic;
    /// Whether a world point is under water; none: never.
    std::function<bool(const glm::vec3&)> inWater;

    /// Raised after every recover().
    Event<> recovered;

    /// A route without a loop has been driven to its end.
    bool arrived() const { return arrived_; }
    /// Index of the route segment it is on (from point i to point i + 1).
    int segment() const { return segment_; }
    /// Times it was put back on the line.
    int recoveries() const { return recoveries_; }
    /// The speed it is aiming for now, km/h.
    float targetSpeedKmh() const { return targetKmh_; }

    /// Why it was last put back on its line (None: never, or by a plain call of recover()).
    Trouble lastTrouble() const { return lastTrouble_; }
    /// Where it was when it was last put back on its line, world metres.
    glm::vec3 lastTroublePosition() const { return lastTroubleAt_; }

    /// Puts the vehicle back on its line a few metres on from where it had got to (and out of water): on
    /// the ground, upright, facing along the line, at rest.
    void recover();

    /// Done racing: drives on at an easy pace for `metres` along its line, on the right-hand half of the
    /// road, then stops (drive becomes false).
    void pullOver(float metres);
    bool pullingOver() const { return pullOverLeft_ > 0.0f; }

    void fixedUpdate() override;
    void onDisable() override;

  private:
    struct Projection {
        int segment = 0;
        float t = 0.0f;  // 0..1 along the segment
        glm::vec3 point{0.0f};
        float distance = 0.0f;
    };
    int segmentCount() const;
    glm::vec3 pointAt(int i) const;
    Projection project(glm::vec3 p, int from, int to) const;
    /// The point `metres` further along the line from (segment, t), and the line's direction there.
    glm::vec3 along(int segment, float t, float metres, glm::vec3* direction = nullptr) const;
    float cornerLimit(int segment, float t, glm::vec3 heading, float tyres) const;
    /// Grip of the ground at route point i (1 for asphalt), read from the colliders under the line.
    float groundGrip(int i) const;
    void readGround();
    /// Share of the grip the driver dares to use (from skill).
    float daring() const;
    void release(CarController& car);
    bool allowedToDrive() const;

    std::vector<glm::vec3> route_;
    std::vector<float> groundGrip_;  // per route point; empty until read
    bool loop_ = false;
    bool needLocate_ = true;
    int segment_ = 0;
    float t_ = 0.0f;
    bool arrived_ = false;
    int recoveries_ = 0;
    float targetKmh_ = 0.0f;
    float troubleTime_ = 0.0f;
    float upsideDownTime_ = 0.0f;
    float waterTime_ = 0.0f;
    float dodge_ = 0.0f;  // metres to the side, to get past a vehicle ahead
    int streak_ = 0;      // recoveries in quick succession
    float offLineTime_ = 0.0f;
    float noProgressTime_ = 0.0f;
    glm::vec3 progressAnchor_{0.0f};
    double lastRecovery_ = -1e9;
    Trouble lastTrouble_ = Trouble::None;
    float pullOverLeft_ = 0.0f;  // metres
    glm::vec3 lastTroubleAt_{0.0f};
    void recoverFrom(Trouble trouble);
};

}  // namespace br
