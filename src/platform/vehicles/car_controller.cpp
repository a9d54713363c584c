#include "platform/vehicles/car_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/wheel_controller.h"
#include "platform/world/water.h"

namespace br {
namespace {

// m/s of tread sliding over the ground before traction control steps in.
constexpr float kTractionSlide = 1.0f;

constexpr float kTwoPi = 6.28318531f;
constexpr float kRpmToRadPerSec = kTwoPi / 60.0f;
// Below this speed (m/s) the brake pedal reverses and throttle no longer counts as braking.
constexpr float kStandstill = 0.5f;
// Slip is measured against at least this ground speed (m/s), so a tyre at rest has no infinite slip.
constexpr float kSlipSpeed = 2.0f;
// Half the air density (kg/m^3).
constexpr float kHalfAirDensity = 0.6f;
// Limits on a tyre's force at low speed: at most this share of what would stop its corner's slide
// within one step, so friction never flings a standing vehicle about.
constexpr float kSettle = 0.5f;
// A braked tyre standing (nearly) still sticks to the ground: below this slide speed (m/s) its contact
// patch is held by a spring and damper of this natural frequency (rad/s) over its corner's mass.
constexpr float kHoldSpeed = 0.4f;
constexpr float kHoldRate = 10.0f;

float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float clamp11(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }
float sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

/// A smooth bump height (metres) of a surface at a world point: two crossed waves, so the ground is
/// uneven in every direction without storing anything.
float bumpAt(const Surface& s, const glm::vec3& p) {
    if (s.bumpAmplitude <= 0.0f || s.bumpWavelength <= 0.0f) return 0.0f;
    const float k = kTwoPi / s.bumpWavelength;
    return s.bumpAmplitude * 0.5f *
           (std::sin(k * p.x) * std::sin(0.83f * k * p.z) + std::sin(0.61f * k * (p.x + p.z)));
}

}  // namespace

glm::vec2 CarController::holdPatch(WheelController& w, glm::vec2 slide, float cornerMass, float grip,
                                   float brakeHold, float dt) {
    // The slip curve pushes back only while the tyre slides, so on its own a braked vehicle creeps down
    // a slope. Standing still, the contact patch sticks where it stopped: a spring and damper pull it
    // back, up to the grip of the ground (and, along the wheel, what the brakes hold); past that it slips
    // and stays just at the limit.
    const float k = cornerMass * kHoldRate * kHoldRate;
    const float c = 2.0f * cornerMass * kHoldRate;  // critically damped
    w.patch_ += slide * dt;
    glm::vec2 f = -k * w.patch_ - c * slide;
    const float along = std::max(0.0f, std::min(grip, brakeHold));
    if (std::abs(f.x) > along) f.x = sign(f.x) * along;
    const float total = glm::length(f);
    if (total > grip) f *= grip / total;
    w.patch_ = -(f + c * slide) / k;
    return f;
}

struct CarController::Pedals {
    float braking = 0.0f;  // 0..1 of the service brake
    float hand = 0.0f;
    DriveRequest drive;
};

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
    if (!rb) return 0.0f;
    return glm::dot(rb->velocity(), rb->rotation() * glm::vec3(0.0f, 0.0f, 1.0f));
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
    if (!running_) return;
    running_ = false;
    for (WheelController* w : wheels()) {
        w->grounded_ = false;
        w->load_ = 0.0f;
    }
    carRpm_ = 0.0f;
}

void CarController::resetMotion() {
    drivetrain.reset();
    steer_ = 0.0f;
    for (WheelController* w : wheels()) {
        w->angularVelocity_ = 0.0f;
        w->slipRatio_ = w->slipAngle_ = 0.0f;
        w->patch_ = glm::vec2(0.0f);
    }
}

void CarController::rollAt(float v) {
    if (!std::isfinite(v)) return;
    Rigidbody* rb = body();
    if (!rb) return;
    rb->setVelocity(rb->rotation() * glm::vec3(0.0f, 0.0f, v));
    rb->setAngularVelocity(glm::vec3(0.0f));
    for (WheelController* w : gameObject()->getComponentsInChildren<WheelController>())
        if (w->car() == this) w->angularVelocity_ = v / w->radius();
}

void CarController::build() {
    wheels_.clear();
    partner_.clear();
    for (WheelController* w : gameObject()->getComponentsInChildren<WheelController>())
        if (w->isActiveAndEnabled() && w->car() == this) wheels_.emplace_back(w);
    rebuild_ = false;
    water_.clear();
    for (WaterVolume* v : findObjectsOfType<WaterVolume>()) water_.emplace_back(v);
    if (wheels_.empty()) {
        if (!warned_) Log::warning("car controller on " + gameObject()->name() + " has no wheel controllers");
        warned_ = true;
        return;
    }
    // Axles: each wheel's partner stands level with it on the other side.
    const glm::quat inv = glm::inverse(transform().rotation());
    std::vector<glm::vec3> local;
    for (auto& h : wheels_) local.push_back(inv * (h->transform().position() - transform().position()));
    partner_.assign(wheels_.size(), -1);
    for (size_t i = 0; i < wheels_.size(); ++i)
        for (size_t j = 0; j < wheels_.size(); ++j)
            if (i != j && partner_[j] < 0 && std::abs(local[i].z - local[j].z) < 0.25f &&
                local[i].x * local[j].x < 0.0f) {
                partner_[i] = static_cast<int>(j);
                partner_[j] = static_cast<int>(i);
                break;
            }
    for (auto& h : wheels_) {
        h->restartPending_ = false;
        h->length_ = h->springLength();
    }
    running_ = true;
}

void CarController::fitGearing() {
    float radius = 0.0f;
    int n = 0;
    for (WheelController* w : wheels()) {
        radius += w->radius();
        ++n;
    }
    radius = n ? radius / static_cast<float>(n) : 0.5f;
    if (maxSpeed == fittedSpeed_ && maxReverseSpeed == fittedReverse_ && radius == fittedRadius_) return;
    fittedSpeed_ = maxSpeed;
    fittedReverse_ = maxReverseSpeed;
    fittedRadius_ = radius;
    GearboxDesc& box = drivetrain.gearbox;
    const float limiter = drivetrain.engine.limiterRpm * kRpmToRadPerSec;  // rad/s
    auto ratioFor = [&](float kmh) {
        const float v = std::max(5.0f, std::isfinite(kmh) ? kmh : 100.0f) / 3.6f;
        return limiter * radius / v / std::max(0.1f, box.finalDrive);
    };
    if (box.ratios.empty()) return;
    // Keep the spread of the ratios; scale them so top gear meets the limiter at the top speed.
    const float scale = ratioFor(maxSpeed) / box.ratios.back();
    for (float& r : box.ratios) r *= scale;
    box.reverseRatio = ratioFor(maxReverseSpeed);
}

CarController::Pedals CarController::readPedals(float dt, float v) {
    const bool driving = isActiveAndEnabled() && !garageMode;
    const float throttle = driving ? clamp01(throttleInput) : 0.0f;
    const float brake = driving ? clamp01(brakeInput) : 0.0f;
    const float steerTarget = driving ? clamp11(steerInput) : 0.0f;
    Pedals p;
    p.hand = driving ? clamp01(handbrakeInput) : 0.0f;
    p.braking = garageMode ? 1.0f : 0.0f;
    p.drive.standstill = std::abs(v) < kStandstill;
    p.drive.heldGear = driving ? heldGear : std::optional<int>(0);
    if (brake > 0.0f && v > kStandstill) {
        p.braking = std::max(p.braking, brake);
        p.drive.throttle = throttle;
        p.drive.direction = throttle > 0.0f ? 1 : 0;
    } else if (throttle > 0.0f && v < -kStandstill) {
        p.braking = std::max(p.braking, throttle);
    } else {
        const float drive = throttle - brake;  // the brake pedal reverses from a standstill
        p.drive.direction = drive > 0.0f ? 1 : drive < 0.0f ? -1 : 0;
        p.drive.throttle = std::abs(drive);
    }
    // The engine pulls only the way its gear turns the wheels.
    const int g = drivetrain.gear();
    if (!p.drive.standstill && ((g > 0 && p.drive.direction < 0) || (g < 0 && p.drive.direction > 0)))
        p.drive.throttle = 0.0f;

    const float maxStep = std::max(0.0f, steerSpeed) * dt;
    steer_ += std::clamp(steerTarget - steer_, -maxStep, maxStep);
    return p;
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
    if (!running_) build();
    if (!running_) return;
    // Bullet would put a parked vehicle to sleep and its wheels with it.
    rb->bullet()->setActivationState(DISABLE_DEACTIVATION);
    for (auto& h : wheels_) {
        WheelController* w = h.get();
        if (!w) {
            rebuild_ = true;  // a wheel was destroyed; this step still rolls on the others
            continue;
        }
        if (w->restartPending_) {
            // A fresh wheel: no spin, spring at rest, no force carried over from the last step.
            w->restartPending_ = false;
            w->angularVelocity_ = 0.0f;
            w->spin_ = 0.0f;
            w->grounded_ = false;
            w->load_ = 0.0f;
            w->length_ = w->springLength();
            w->patch_ = glm::vec2(0.0f);
            restartedWheels_.emplace_back(w);
        }
    }
    fitGearing();
    simulate(*rb, dt);
}

void CarController::simulate(Rigidbody& rb, float dt) {
    btRigidBody* chassis = rb.bullet();
    const btTransform& pose = chassis->getWorldTransform();
    const glm::quat q = toGlm(pose.getRotation());
    const glm::vec3 com = toGlm(pose.getOrigin());
    const glm::vec3 origin = com - q * rb.centerOfMass();
    const glm::vec3 up = q * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 forwardAxis = q * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 velocity = toGlm(chassis->getLinearVelocity());
    auto pointVelocity = [&](const glm::vec3& p) {
        return toGlm(chassis->getVelocityInLocalPoint(toBt(p - com)));
    };
    const float mass = rb.mass();
    const size_t n = wheels_.size();
    const float cornerMass = mass / static_cast<float>(n);
    const int owner = ownerTag(&rb);
    const glm::quat toLocal = glm::inverse(transform().rotation());

    Pedals pedals = readPedals(dt, glm::dot(velocity, forwardAxis));

    // Drivetrain: the engine follows the mean spin of the driven wheels.
    int driven = 0, steered = 0, handbraked = 0;
    for (auto& h : wheels_)
        if (WheelController* w = h.get()) {
            driven += w->drive ? 1 : 0;
            steered += w->steer ? 1 : 0;
            handbraked += w->handbrake ? 1 : 0;
        }
    const bool allDrive = driven == 0;  // no wheel marked: every wheel drives
    const int drivenCount = allDrive ? static_cast<int>(n) : driven;
    float spin = 0.0f;
    for (auto& h : wheels_)
        if (WheelController* w = h.get(); w && (allDrive || w->drive)) spin += w->angularVelocity_;
    spin /= static_cast<float>(drivenCount);
    float radius = 0.0f;
    for (auto& h : wheels_)
        if (WheelController* w = h.get()) radius += w->radius() / static_cast<float>(n);
    pedals.drive.groundSpin = glm::dot(velocity, forwardAxis) / std::max(0.05f, radius);
    pedals.drive.braking = pedals.braking > 0.0f || pedals.hand > 0.0f;
    const Drivetrain::Output out = drivetrain.step(dt, spin, pedals.drive);

    const float steerAngle = glm::radians(steer_ * maxSteerAngle);
    const int frontCount = std::max(1, steered);
    const int rearCount = std::max(1, static_cast<int>(n) - steered);

    // Pass 1: rays and springs.
    struct Contact {
        bool hit = false;
        RaycastHit ray;
        glm::vec3 hardPoint{0.0f};
        float compression = 0.0f;  // metres
        const Surface* surface = nullptr;
    };
    std::vector<Contact> contacts(n);
    for (size_t i = 0; i < n; ++i) {
        WheelController* w = wheels_[i].get();
        if (!w) continue;
        Contact& c = contacts[i];
        glm::vec3 local = toLocal * (w->transform().position() - transform().position());
        local.x += (local.x >= 0.0f ? 1.0f : -1.0f) * w->rimOffset();
        w->hardPoint_ = local;
        c.hardPoint = origin + q * local;
        const float reach = w->springLength() + w->radius();
        RaycastHit ray;
        if (world_->castRayNow(c.hardPoint, c.hardPoint - up * (reach + 0.3f), owner, ray)) {
            const Surface& s = surfaceOf(ray.collider->surfaceAt(ray.point));
            // Soft ground lets the tyre sink in; bumps lift it.
            const float length = ray.distance - w->radius() + s.sinking - bumpAt(s, ray.point);
            if (length <= w->springLength()) {
                c.hit = true;
                c.ray = ray;
                c.surface = &s;
                c.compression = w->springLength() - length;
            }
        }
    }

    // Pass 2: forces per wheel (spins as they were before this step, for the differential).
    std::vector<float> omega0(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        if (WheelController* w = wheels_[i].get()) omega0[i] = w->angularVelocity_;
    for (size_t i = 0; i < n; ++i) {
        WheelController* w = wheels_[i].get();
        if (!w) continue;
        const Contact& c = contacts[i];
        const float r = w->radius();
        const float inertia =
            std::max(0.05f, w->wheel.inertia > 0.0f ? w->wheel.inertia : 0.5f * w->wheel.mass * r * r);
        const bool powered = allDrive || w->drive;
        float driveTorque = powered ? out.wheelTorque / static_cast<float>(drivenCount) : 0.0f;
        // Traction control: a driven wheel spinning past the limit gets only the share of the drive that
        // brings it back, as a truck's electronics brake a spinning wheel. Not at a crawl, where a small
        // slide is a large ratio and cutting the drive would leave the truck stuck in soft ground.
        if (tractionControl > 0.0f && driveTorque > 0.0f && w->slipRatio_ > tractionControl &&
            w->angularVelocity_ * r - w->groundSpeed_ > kTractionSlide)
            driveTorque *= tractionControl / w->slipRatio_;
        const float I = inertia + (powered ? out.reflectedInertia / static_cast<float>(drivenCount) : 0.0f);
        // Limited-slip differential: torque flows from the faster wheel of a driven axle to the slower,
        // so an unloaded inside wheel does not spin away the drive.
        if (powered && partner_[i] >= 0)
            if (WheelController* other = wheels_[static_cast<size_t>(partner_[i])].get();
                other && (allDrive || other->drive))
                driveTorque += 0.5f * std::clamp(differentialLock, 0.0f, 1.0f) * I / dt *
                               (other->angularVelocity_ - omega0[i]);
        float brakeTorque = pedals.braking * maxBrakeForce * r *
                            (w->steer ? brakeBias / static_cast<float>(frontCount)
                                      : (steered ? 1.0f - brakeBias : 1.0f) / static_cast<float>(rearCount));
        if (w->handbrake && pedals.hand > 0.0f && handbraked > 0)
            brakeTorque += pedals.hand * handbrakeForce * r / static_cast<float>(handbraked);
        const float heldTorque = brakeTorque;  // the brakes alone, before rolling resistance
        const glm::quat steerRot = glm::angleAxis(w->steer ? steerAngle : 0.0f, glm::vec3(0.0f, 1.0f, 0.0f));
        float omega = w->angularVelocity_;

        if (!c.hit) {
            // In the air: the engine spins the wheel up, the brakes stop it.
            omega += driveTorque * dt / I;
            const float hold = brakeTorque * dt / I;
            omega = std::abs(omega) <= hold ? 0.0f : omega - sign(omega) * hold;
            w->angularVelocity_ = omega * 0.999f;
            w->grounded_ = false;
            w->load_ = 0.0f;
            w->slipRatio_ = w->slipAngle_ = 0.0f;
            w->groundSpeed_ = 0.0f;
            w->sideSpeed_ = 0.0f;
            w->compression_ = 0.0f;
            w->length_ = w->springLength();
            w->surface_ = SurfaceKind::Asphalt;
            w->patch_ = glm::vec2(0.0f);
            continue;
        }

        // Spring, damper and anti-roll bar, along the body's up axis.
        const float rate = w->springMaxForce() / w->springLength();
        Rigidbody* ground = c.ray.rigidbody();
        const glm::vec3 groundVelocity = ground ? ground->pointVelocity(c.ray.point) : glm::vec3(0.0f);
        const float closing = -glm::dot(pointVelocity(c.hardPoint) - groundVelocity, up);
        const float damper = w->damperRate() > 0.0f ? w->damperRate() : 0.66f * std::sqrt(rate * cornerMass);
        float spring = rate * c.compression + (closing > 0.0f ? damper : 1.3f * damper) * closing;
        if (partner_[i] >= 0 && contacts[static_cast<size_t>(partner_[i])].hit)
            spring +=
                antiRoll * rate * (c.compression - contacts[static_cast<size_t>(partner_[i])].compression);
        else if (partner_[i] >= 0)
            spring += antiRoll * rate * c.compression;
        // Past full travel the bump stop takes over.
        if (c.compression > w->springLength()) spring += 10.0f * rate * (c.compression - w->springLength());
        const float load = std::clamp(spring, 0.0f, 3.0f * w->springMaxForce());

        // Tyre: the wheel's heading on the ground plane, and the contact's slide over it.
        const glm::vec3 normal = c.ray.normal;
        glm::vec3 heading = q * (steerRot * glm::vec3(0.0f, 0.0f, 1.0f));
        heading -= normal * glm::dot(heading, normal);
        heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : forwardAxis;
        const glm::vec3 side = glm::cross(normal, heading);
        const glm::vec3 slide = pointVelocity(c.ray.point) - groundVelocity;
        const float vLong = glm::dot(slide, heading);
        const float vSide = glm::dot(slide, side);
        const float ref = std::max(std::abs(vLong), kSlipSpeed);
        const float slipAngle = std::atan(vSide / ref);
        const float mu = std::max(0.0f, w->grip) * c.surface->grip;
        const float peak = mu * load;
        brakeTorque += c.surface->rollingResistance * load * r;

        // Longitudinal: the wheel's spin and the tyre's pull solved together (implicitly), so a light
        // wheel on a stiff tyre stays stable at the fixed step.
        const float stiffness = peak * tyre.initialSlope() / std::max(1e-3f, tyre.peakSlipRatio) / ref;
        // What the sideways slip leaves of the grip for pulling and braking (the friction ellipse).
        const float slipX = (omega * r - vLong) / ref / std::max(1e-3f, tyre.peakSlipRatio);
        const float slipY = slipAngle / std::max(1e-3f, tyre.peakSlipAngle);
        const float combined = std::hypot(slipX, slipY);
        const float cap = combined < 1.0f ? 1.0f : tyre.curve(combined);
        const float lateral = combined > 1e-6f ? tyre.curve(combined) * std::abs(slipY) / combined : 0.0f;
        const float longCap = peak * std::sqrt(std::max(0.0f, cap * cap - lateral * lateral));
        const float a = I / dt + stiffness * r * r;
        float next = (I / dt * omega + driveTorque + stiffness * r * vLong) / a;
        const float hold = brakeTorque / a;
        bool locked = false;
        if (std::abs(next) <= hold) {
            next = 0.0f;
            locked = true;
        } else {
            next -= sign(next) * hold;
        }
        float fx = stiffness * (next * r - vLong);
        if (std::abs(fx) > longCap) {
            // Past the grip: the tyre slides at what the curve gives, and the wheel spins (or stops) on its
            // own torques.
            fx = sign(fx) * longCap;
            next = omega + (driveTorque - r * fx) * dt / I;
            const float brakeHold = brakeTorque * dt / I;
            if (std::abs(next) <= brakeHold || (locked && sign(next) != sign(omega))) {
                next = 0.0f;
                locked = true;
            } else {
                next -= sign(next) * brakeHold;
            }
            const glm::vec2 sliding = combinedFriction(tyre, (next * r - vLong) / ref, slipAngle);
            fx = std::clamp(peak * sliding.x, -longCap, longCap);
        }
        if (locked) fx = sign(fx) * std::min(std::abs(fx), kSettle * cornerMass * std::abs(vLong) / dt);
        const float slipRatio = (next * r - vLong) / ref;
        const glm::vec2 after = combinedFriction(tyre, slipRatio, slipAngle);
        float fy = -peak * after.y;
        fy = sign(fy) * std::min(std::abs(fy), kSettle * cornerMass * std::abs(vSide) / dt);
        if (locked && heldTorque > 0.0f && std::hypot(vLong, vSide) < kHoldSpeed) {
            const glm::vec2 hold = holdPatch(*w, {vLong, vSide}, cornerMass, peak, heldTorque / r, dt);
            fx = hold.x;
            fy = hold.y;
        } else {
            w->patch_ = glm::vec2(0.0f);
        }

        const glm::vec3 force = up * load + heading * fx + side * fy;
        chassis->applyForce(toBt(force), toBt(c.ray.point - com));
        if (ground && ground->bullet() && !ground->isKinematic()) {
            btRigidBody* g = ground->bullet();
            g->applyForce(toBt(-force), toBt(c.ray.point) - g->getCenterOfMassPosition());
            g->activate(true);
        }

        w->angularVelocity_ = next;
        w->grounded_ = true;
        w->load_ = load;
        w->slipRatio_ = std::abs(vLong) < 0.05f && std::abs(next * r) < 0.05f
                            ? 0.0f
                            : (next * r - vLong) / std::max(std::abs(vLong), 0.1f);
        w->slipAngle_ = std::abs(vSide) < 0.01f ? 0.0f : std::atan2(vSide, std::max(std::abs(vLong), 0.1f));
        w->groundSpeed_ = vLong;
        w->sideSpeed_ = vSide;
        w->contactPoint_ = c.ray.point;
        w->normal_ = normal;
        w->surface_ = c.surface->kind;
        w->length_ = w->springLength() - std::min(c.compression, w->springLength());
        w->compression_ = std::clamp(c.compression / w->springLength(), 0.0f, 1.0f);
    }

    // Air drag through the centre of mass.
    const float speed = glm::length(velocity);
    if (speed > 0.01f && dragArea > 0.0f)
        chassis->applyCentralForce(toBt(-velocity * (kHalfAirDensity * dragArea * speed)));
}

void CarController::afterStep(float dt) {
    if (!running_) return;
    Rigidbody* rb = body();
    if (!rb || !rb->bullet()) return;
    const btTransform& pose = rb->bullet()->getWorldTransform();
    const glm::quat q = toGlm(pose.getRotation());
    const glm::vec3 origin = toGlm(pose.getOrigin()) - q * rb->centerOfMass();
    const glm::vec3 up = q * glm::vec3(0.0f, 1.0f, 0.0f);
    const float steerAngle = glm::radians(steer_ * maxSteerAngle);
    // The water whose surface stands above the body's lowest wheel could be under a wheel (a ford wets
    // the wheels long before it reaches the body).
    WaterVolume* wading[4] = {};
    size_t wadingCount = 0;
    float lowest = 1e30f;
    for (auto& h : wheels_)
        if (WheelController* w = h.get())
            lowest = std::min(lowest, (origin + q * w->hardPoint_).y - w->springLength() - w->radius());
    for (const Handle<WaterVolume>& h : water_)
        if (WaterVolume* v = h.get();
            v && wadingCount < 4 && v->level > lowest && v->covers({origin.x, origin.z}))
            wading[wadingCount++] = v;
    for (auto& h : wheels_) {
        WheelController* w = h.get();
        if (!w) continue;
        w->spin_ = std::fmod(w->spin_ + w->angularVelocity_ * dt, kTwoPi);
        const glm::vec3 hub = origin + q * w->hardPoint_ - up * w->length_;
        const glm::vec3 bottom = w->grounded_ ? w->contactPoint_ : hub - up * w->radius();
        if (!w->grounded_) w->contactPoint_ = bottom;
        w->waterDepth_ = 0.0f;
        for (size_t k = 0; k < wadingCount; ++k)
            if (wading[k]->level > bottom.y && wading[k]->covers({bottom.x, bottom.z}))
                w->waterDepth_ = std::max(w->waterDepth_, wading[k]->level - bottom.y);
        if (GameObject* visual = w->visual()) {
            const glm::quat steerRot = glm::angleAxis(w->steer ? steerAngle : 0.0f, glm::vec3(0, 1, 0));
            visual->transform().setPosition(hub);
            visual->transform().setRotation(q * steerRot * glm::angleAxis(w->spin_, glm::vec3(1, 0, 0)));
        }
    }
    carRpm_ = drivetrain.rpm() / 1000.0f * (drivetrain.gear() < 0 ? -1.0f : 1.0f);
    // Told after the step, when game code may run again.
    auto restarted = std::move(restartedWheels_);
    restartedWheels_.clear();
    for (auto& h : restarted)
        if (WheelController* w = h.get()) w->restarted.raise();
}

}  // namespace br
