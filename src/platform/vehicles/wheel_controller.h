#pragma once
// One wheel of a vehicle: a suspension hard point (this object's position), a spring hanging down from it
// and a tyre. The car controller above it simulates its wheels; this component holds the wheel's settings
// and reports its state after every step, the surface under it included.
//
// Spring: its force grows linearly from 0 at full extension (`springLength` below the hard point) to
// `springMaxForce` at full compression. A radius change rebuilds the wheel (restart); spring, damper and
// rim changes apply in place at the next step.

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/physics/surface.h"

namespace br {

class CarController;
class GameObject;
class WheelController;

/// What a wheel feels of the ground after the last step: the one record that tyre effects (dust, spray,
/// marks, splashes) and tyre sounds read, so they answer the contact and not the scene.
struct WheelContact {
    bool grounded = false;
    /// The surface under the tyre (asphalt while in the air) and its record.
    SurfaceKind surface = SurfaceKind::Asphalt;
    const Surface* record = nullptr;
    /// Slip ratio and slip angle (radians), as the wheel reports them.
    float slipRatio = 0.0f;
    float slipAngle = 0.0f;
    /// Speed at which the tread slides over the ground, m/s: along the wheel (spin against ground) and
    /// across it together. Near 0 for a tyre that rolls.
    float slideSpeed = 0.0f;
    /// Speed of the ground under the wheel along its heading, m/s (negative backwards).
    float groundSpeed = 0.0f;
    /// Load on the tyre, newtons.
    float load = 0.0f;
    /// World-space contact point (the wheel's lowest point while in the air) and the ground's normal.
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// The tyre's lowest point is under a water surface, and by how much (metres, 0 when dry).
    bool inWater = false;
    float waterDepth = 0.0f;
};

/// The wheel itself as tuning and visuals see it, derived from the controller's settings.
struct WheelRecord {
    /// Tyre radius, metres.
    float tireRadius = 0.45f;
    /// Sideways offset of the rim from the hard point, metres.
    float rimOffset = 0.0f;
    float width = 0.3f;  // metres
    float mass = 25.0f;  // kilograms
    /// Moment of inertia about the axle, kg m^2 (a solid disc of the record's mass and radius).
    float inertia = 0.0f;

    /// Takes the controller's radius and rim offset and derives the rest from them.
    void resetSettings(const WheelController& controller);
};

class WheelController : public Component {
  public:
    WheelController();
    ~WheelController() override;

    /// Tyre radius in metres (> 0); changing it restarts the wheel.
    float radius() const { return radius_; }
    void setRadius(float metres);
    /// Rim offset in metres, away from the vehicle's centre line (may be negative).
    float rimOffset() const { return rimOffset_; }
    void setRimOffset(float metres);
    /// Suspension travel in metres (> 0).
    float springLength() const { return springLength_; }
    void setSpringLength(float metres);
    /// Spring force at full compression, newtons (> 0).
    float springMaxForce() const { return springMaxForce_; }
    void setSpringMaxForce(float newtons);
    /// Damper rate in N s/m; 0 picks a third of critical damping for the load.
    float damperRate() const { return damperRate_; }
    void setDamperRate(float newtonSecondsPerMetre);
    /// Peak friction coefficient of the tyre on dry asphalt, about 1 for road tyres; the surface under the
    /// wheel scales it.
    float grip = 1.0f;

    /// What the controller does with this wheel.
    bool steer = false;
    bool drive = false;
    bool handbrake = false;

    /// The object placed and spun at the wheel's centre every step (not owned; may be empty).
    GameObject* visual() const { return visual_.get(); }
    void setVisual(GameObject* visual) { visual_ = visual; }

    WheelRecord wheel;

    /// Rebuilds the wheel from the current settings at the next step: suspension and spin start afresh.
    /// Calls before that step are one restart.
    void restart();
    /// Raised after every restart.
    Event<> restarted;

    // State after the last step.
    bool isGrounded() const { return grounded_; }
    /// Spin about the axle, rad/s (positive rolling forward).
    float angularVelocity() const { return angularVelocity_; }
    /// Revolutions per minute.
    float rpm() const;
    /// Spring compression, 0 (fully out) to 1 (fully in).
    float compression() const { return compression_; }
    /// World-space point where the tyre touches the ground (valid while grounded).
    glm::vec3 contactPoint() const { return contactPoint_; }
    /// What the tyre stands on (asphalt while in the air), and that surface's record.
    SurfaceKind surface() const { return surface_; }
    const Surface& surfaceRecord() const { return surfaceOf(surface_); }
    /// Load on the tyre, newtons (0 in the air).
    float load() const { return load_; }
    /// Slip ratio (positive: spinning faster than the ground goes by; -1: locked) and slip angle
    /// (radians, positive: the contact slides to the wheel's right).
    float slipRatio() const { return slipRatio_; }
    float slipAngle() const { return slipAngle_; }
    /// Speed of the tread, m/s (spin x radius), and of the ground under it along the wheel, m/s.
    float treadSpeed() const { return angularVelocity_ * radius_; }
    float groundSpeed() const { return groundSpeed_; }
    /// Everything above in one record, with the sliding speed and the water under the tyre.
    WheelContact contact() const;

    /// The car controller this wheel belongs to (on this object or a parent), or null.
    CarController* car() const;

    void start() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class CarController;
    enum class Need { Positive, NonNegative, Finite };
    /// True when `v` meets the need; otherwise logs why the old value was kept.
    bool valid(float v, const char* what, Need need);

    float radius_ = 0.45f;
    float rimOffset_ = 0.0f;
    float springLength_ = 0.3f;
    float springMaxForce_ = 10000.0f;
    float damperRate_ = 0.0f;
    Handle<GameObject> visual_;

    // Kept by the controller.
    bool restartPending_ = false;
    bool settingsDirty_ = true;
    bool grounded_ = false;
    float angularVelocity_ = 0.0f;
    float spin_ = 0.0f;  // radians about the axle, for the visual
    float compression_ = 0.0f;
    glm::vec3 contactPoint_{0.0f};
    SurfaceKind surface_ = SurfaceKind::Asphalt;
    float load_ = 0.0f;
    float slipRatio_ = 0.0f;
    float slipAngle_ = 0.0f;
    float groundSpeed_ = 0.0f;
    float sideSpeed_ = 0.0f;  // m/s across the wheel at the contact
    glm::vec3 normal_{0.0f, 1.0f, 0.0f};
    float waterDepth_ = 0.0f;
    // How far a braked tyre's contact patch has been pushed from where it stuck (metres along and across
    // the wheel); zero whenever it is not held.
    glm::vec2 patch_{0.0f};
    // Set by the controller each step: the hard point in the body's frame (origin, not centre of mass),
    // the spring's length, the drive and inertia from the drivetrain.
    glm::vec3 hardPoint_{0.0f};
    float length_ = 0.0f;
    float driveTorque_ = 0.0f;
    float extraInertia_ = 0.0f;
    float brakeTorque_ = 0.0f;
};

}  // namespace br
