#include "platform/vehicles/car_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/wheel_controller.h"

namespace br {
namespace {

constexpr float kTwoPi = 6.28318531f;
// Below this speed (m/s) the brake pedal reverses and throttle no longer counts as braking.
constexpr float kStandstill = 0.5f;

/// Wheel rays that pass through triggers and through the vehicle's own parts.
class WheelRaycaster : public btVehicleRaycaster {
  public:
    WheelRaycaster(btDynamicsWorld& world, int owner) : world_(world), owner_(owner) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        FilteredRayCallback cb(from, to, true, owner_);
        world_.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        btVector3 n = cb.m_hitNormalWorld;
        result.m_hitNormalInWorld = n.length2() > 0.0f ? n.normalized() : btVector3(0.0f, 1.0f, 0.0f);
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }

  private:
    btDynamicsWorld& world_;
    int owner_;
};

float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float clamp11(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

/// Where a wheel's hard point sits in the chassis's centre-of-mass frame, rim offset included.
btVector3 hardPoint(const Rigidbody& body, const WheelController& w) {
    glm::quat q = body.transform().rotation();
    glm::vec3 local = glm::inverse(q) * (w.transform().position() - body.worldCenterOfMass());
    local.x += (local.x >= 0.0f ? 1.0f : -1.0f) * w.rimOffset();
    return toBt(local);
}

}  // namespace

CarController::CarController() = default;

CarController::~CarController() {
    if (world_) {
        drop();
        world_->removeDependent(this);
    }
}

Rigidbody* CarController::body() const { return getComponent<Rigidbody>(); }

std::vector<WheelController*> CarController::wheels() const {
    std::vector<WheelController*> out;
    for (auto& h : wheels_)
        if (WheelController* w = h.get()) out.push_back(w);
    return out;
}

float CarController::forwardSpeed() const {
    Rigidbody* rb = body();
    return rb ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
}

void CarController::awake() {
    // The vehicle stands on its wheels while its object is active, enabled or not: hear every step.
    world_ = &PhysicsWorld::get();
    world_->addDependent(this);
}

void CarController::onDestroy() {
    if (!world_) return;
    drop();
    world_->removeDependent(this);
    world_ = nullptr;
}

void CarController::bodyLeaving(Rigidbody& b) {
    if (&b == body()) drop();
}

void CarController::drop() {
    if (!vehicle_) return;
    if (btRigidBody* chassis = vehicle_->getRigidBody()) chassis->forceActivationState(ACTIVE_TAG);
    vehicle_.reset();
    raycaster_.reset();
    for (WheelController* w : wheels()) w->grounded_ = false;
    carRpm_ = 0.0f;
}

void CarController::build(Rigidbody& rb) {
    wheels_.clear();
    for (WheelController* w : gameObject()->getComponentsInChildren<WheelController>())
        if (w->isActiveAndEnabled() && w->car() == this) wheels_.emplace_back(w);
    rebuild_ = false;
    if (wheels_.empty()) {
        if (!warned_) Log::warning("car controller on " + gameObject()->name() + " has no wheel controllers");
        warned_ = true;
        return;
    }
    raycaster_ = std::make_unique<WheelRaycaster>(world_->bullet(), ownerTag(&rb));
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, rb.bullet(), raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelController& w = *wheels_[i];
        vehicle_->addWheel(hardPoint(rb, w), btVector3(0, -1, 0), btVector3(-1, 0, 0), w.springLength(),
                           w.radius(), tuning, w.steer);
        applySettings(w, static_cast<int>(i), rb.mass());
        w.restartPending_ = false;
    }
    vehicle_->resetSuspension();
    // Bullet would put a parked vehicle to sleep and its wheels with it.
    rb.bullet()->setActivationState(DISABLE_DEACTIVATION);
}

void CarController::applySettings(WheelController& w, int index, float chassisMass) {
    btWheelInfo& wi = vehicle_->getWheelInfo(index);
    wi.m_chassisConnectionPointCS = hardPoint(*body(), w);
    wi.m_wheelsRadius = w.radius();
    wi.m_suspensionRestLength1 = w.springLength();
    wi.m_maxSuspensionTravelCm = w.springLength() * 100.0f;
    // Bullet's suspension works per unit of chassis mass.
    float k = w.springMaxForce() / w.springLength();
    float share = chassisMass / static_cast<float>(wheels_.size());
    float c = w.damperRate() > 0.0f ? w.damperRate() : 0.66f * std::sqrt(k * share);
    wi.m_suspensionStiffness = k / chassisMass;
    wi.m_wheelsDampingCompression = c / chassisMass;
    wi.m_wheelsDampingRelaxation = 1.3f * c / chassisMass;
    // Room for the damper on top of the spring at full compression.
    wi.m_maxSuspensionForce = 2.0f * w.springMaxForce();
    wi.m_frictionSlip = w.grip;
    wi.m_rollInfluence = 0.1f;
    wi.m_bIsFrontWheel = w.steer;
}

void CarController::beforeStep(float dt) {
    if (!gameObject()->activeInHierarchy()) {
        drop();
        return;
    }
    Rigidbody* rb = body();
    if (!rb) {
        if (!warned_)
            Log::error("car controller on " + gameObject()->name() + " needs a Rigidbody on its object");
        warned_ = true;
        return;
    }
    if (!rb->bullet() || rb->isKinematic()) {
        drop();
        return;
    }
    if (rebuild_) drop();
    if (!vehicle_) build(*rb);
    if (!vehicle_) return;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelController* w = wheels_[i].get();
        if (!w) {
            rebuild_ = true;  // a wheel was destroyed; this step still rolls on the old set
            continue;
        }
        if (w->restartPending_) {
            // A fresh wheel: no spin, spring at rest, no force carried over from the last step.
            btWheelInfo& wi = vehicle_->getWheelInfo(static_cast<int>(i));
            wi.m_rotation = 0.0f;
            wi.m_deltaRotation = 0.0f;
            wi.m_engineForce = 0.0f;
            wi.m_brake = 0.0f;
            wi.m_wheelsSuspensionForce = 0.0f;
            wi.m_skidInfo = 1.0f;
            wi.m_raycastInfo.m_isInContact = false;
            wi.m_raycastInfo.m_suspensionLength = w->springLength();
            w->restartPending_ = false;
            w->angularVelocity_ = 0.0f;
            w->spin_ = 0.0f;
            restartedWheels_.emplace_back(w);
        }
        applySettings(*w, static_cast<int>(i), rb->mass());
    }
    applyControls(dt);
    // Updated here rather than as a Bullet action: an action runs after the bodies have moved, so the
    // chassis would read back the next step's suspension push as an upward speed even when at rest.
    vehicle_->updateVehicle(dt);
}

void CarController::applyControls(float dt) {
    bool driving = isActiveAndEnabled() && !garageMode;
    float throttle = driving ? clamp01(throttleInput) : 0.0f;
    float brake = driving ? clamp01(brakeInput) : 0.0f;
    float steerTarget = driving ? clamp11(steerInput) : 0.0f;
    float hand = driving ? clamp01(handbrakeInput) : 0.0f;

    float v = forwardSpeed();
    float drive = 0.0f;
    float braking = garageMode ? 1.0f : 0.0f;
    if (brake > 0.0f && v > kStandstill)
        braking = std::max(braking, brake);
    else if (throttle > 0.0f && v < -kStandstill)
        braking = std::max(braking, throttle);
    else
        drive = throttle - brake;  // the brake pedal reverses from a standstill
    float kmh = std::abs(v) * 3.6f;
    float limit = drive >= 0.0f ? maxSpeed : maxReverseSpeed;
    drive *= std::clamp((limit - kmh) / 5.0f, 0.0f, 1.0f);

    float maxStep = std::max(0.0f, steerSpeed) * dt;
    steer_ += std::clamp(steerTarget - steer_, -maxStep, maxStep);
    float steerAngle = glm::radians(steer_ * maxSteerAngle);

    int driven = 0, handbraked = 0;
    for (auto& h : wheels_)
        if (WheelController* w = h.get()) {
            driven += w->drive ? 1 : 0;
            handbraked += w->handbrake ? 1 : 0;
        }
    bool allDrive = driven == 0;  // no wheel marked: every wheel drives
    int n = static_cast<int>(wheels_.size());
    for (int i = 0; i < n; ++i) {
        WheelController* w = wheels_[static_cast<size_t>(i)].get();
        if (!w) continue;
        bool powered = allDrive || w->drive;
        float force = powered ? drive * maxMotorForce / static_cast<float>(allDrive ? n : driven) : 0.0f;
        float brakeForce = braking * maxBrakeForce / static_cast<float>(n);
        if (w->handbrake && hand > 0.0f) {
            brakeForce = std::max(brakeForce, hand * handbrakeForce / static_cast<float>(handbraked));
            force = 0.0f;
        }
        if (brakeForce > 0.0f) force = 0.0f;  // Bullet ignores the brake of a wheel that is driven
        if (force == 0.0f && brakeForce == 0.0f) brakeForce = rollingResistance / static_cast<float>(n);
        vehicle_->applyEngineForce(force, i);
        // Bullet's brake is the largest rolling impulse per step.
        vehicle_->setBrake(brakeForce * dt, i);
        vehicle_->setSteeringValue(w->steer ? steerAngle : 0.0f, i);
    }
}

void CarController::afterStep(float dt) {
    if (!vehicle_) return;
    Rigidbody* rb = body();
    btRigidBody* chassis = vehicle_->getRigidBody();
    glm::quat q = toGlm(chassis->getWorldTransform().getRotation());
    float rpmSum = 0.0f;
    int rpmCount = 0, driven = 0;
    for (auto& h : wheels_)
        if (h && h->drive) ++driven;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelController* w = wheels_[i].get();
        if (!w) continue;
        int index = static_cast<int>(i);
        const btWheelInfo& wi = vehicle_->getWheelInfo(index);
        // Read the step's contact before the transform update clears it.
        w->grounded_ = wi.m_raycastInfo.m_isInContact;
        w->contactPoint_ = toGlm(wi.m_raycastInfo.m_contactPointWS);
        float length = wi.m_raycastInfo.m_suspensionLength;
        vehicle_->updateWheelTransform(index, false);
        glm::vec3 hub = toGlm(vehicle_->getWheelTransformWS(index).getOrigin());
        glm::quat steerRot = glm::angleAxis(wi.m_steering, glm::vec3(0, 1, 0));
        if (w->grounded_) {
            glm::vec3 forward = q * (steerRot * glm::vec3(0, 0, 1));
            w->angularVelocity_ = glm::dot(rb->pointVelocity(hub), forward) / w->radius();
            w->compression_ = std::clamp(1.0f - length / w->springLength(), 0.0f, 1.0f);
        } else {
            w->angularVelocity_ *= 0.99f;  // a wheel in the air spins down
            w->compression_ = 0.0f;
        }
        w->spin_ = std::fmod(w->spin_ + w->angularVelocity_ * dt, kTwoPi);
        if (GameObject* visual = w->visual()) {
            visual->transform().setPosition(hub);
            visual->transform().setRotation(q * steerRot * glm::angleAxis(w->spin_, glm::vec3(1, 0, 0)));
        }
        if (driven == 0 || w->drive) {
            rpmSum += w->angularVelocity_ / kTwoPi;
            ++rpmCount;
        }
    }
    carRpm_ = rpmCount ? rpmSum / static_cast<float>(rpmCount) : 0.0f;
    // Told after the step, when game code may run again.
    auto restarted = std::move(restartedWheels_);
    restartedWheels_.clear();
    for (auto& h : restarted)
        if (WheelController* w = h.get()) w->restarted.raise();
}

}  // namespace br
