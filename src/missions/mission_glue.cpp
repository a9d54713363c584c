#include "missions/mission_glue.h"

#include <algorithm>
#include <cmath>

#include "missions/game_controller.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "missions/trailer_coupling.h"
#include "platform/core/game_object.h"
#include "platform/core/instantiate.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/ai_driver.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"

namespace br {
namespace {

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->setActive(active);
}

// Polls the pointers instead of waiting for widget events, so a press that began elsewhere counts
// once it slides onto the widget. Touches that are ending or canceled are left out, as they can
// still be listed in the frame they finish.
bool held(GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    auto* rect = g->getComponent<RectLayout>();
    if (!rect) return false;
    const RectLayout::Rect r = rect->screenRect(Input::screenSize());
    for (const Touch& t : Input::touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && r.contains(t.position))
            return true;
    return Input::getMouseButton(0) && r.contains(Input::mousePosition());
}

}  // namespace

// Swaps the scene objects from walking to driving, once; later calls return at the flag. The
// CarController is left as it is, so enabling it is up to the caller.
void TruckEntry::enterTruck() {
    if (inTruck_) return;
    inTruck_ = true;
    setActive(character, false);
    setActive(characterControls, false);
    setActive(characterCamera, false);
    setActive(truckVolume, false);
    setActive(enterButton, false);
    setActive(goToTheTruck, false);
    setActive(carControls, true);
}

// Runs at each physics step, since gravity on a slope would otherwise set the disabled truck
// moving again.
void TruckEntry::fixedUpdate() {
    if (inTruck_) return;
    CarController* c = sceneCarController();
    if (!c || c->enabled()) return;
    if (Rigidbody* body = c->body()) {
        // Only its way along the ground is held: it still settles on its springs.
        body->setVelocity({0.0f, body->velocity().y, 0.0f});
        body->setAngularVelocity(glm::vec3(0.0f));
    }
}

void FreeDriveStart::start() {
    // After the controller's half-second hold on the character controls.
    invoke(
        "enter",
        [this] {
            if (TruckEntry* e = entry.get()) e->enterTruck();
            // GameController::start() left the car disabled and its sound off, and enterTruck()
            // changes neither.
            if (CarController* c = sceneCarController()) c->setEnabled(true);
            if (GameController* gc = GameController::instance()) setActive(gc->truckSound, true);
        },
        0.6f);
}

void CargoLoader::update() {
    if (loaded_) return;
    levelTask* task = levelTask::instance();
    if (!task || task->taskNumber < 1) return;
    // Set before the checks below, so loading is tried once, when the task number first reaches 1;
    // if the crate, truck or places are missing then, no cargo appears later.
    loaded_ = true;
    GameObject* crate = crateTemplate.get();
    GameController* gc = GameController::instance();
    GameObject* truck = gc ? gc->Activeplayer.get() : nullptr;
    if (!crate || !truck || places.empty()) return;
    for (int i = 0; i < count; ++i) {
        // Places are filled in turn and each full round sits 0.7 higher: with 4 places, i = 5 goes
        // to place 1, raised by 0.7. The point is in the truck's local space, so the stack follows
        // its tilt.
        const glm::vec3 local =
            places[static_cast<size_t>(i) % places.size()] +
            glm::vec3(0.0f, 0.7f * static_cast<float>(static_cast<size_t>(i) / places.size()), 0.0f);
        GameObject* c =
            instantiate(*crate, truck->transform().transformPoint(local), truck->transform().rotation());
        c->setName("Cargo" + std::to_string(i + 1));
        c->setTag(tags::kDrop);
        c->setActive(true);
        // Moving off with the truck: the crates start at its speed so they settle instead of sliding.
        if (auto* body = c->getComponent<Rigidbody>())
            if (auto* tb = truck->getComponent<Rigidbody>()) body->setVelocity(tb->velocity());
        crates.emplace_back(c);
    }
}

void HornControl::update() {
    const bool down = held(button.get()) || Input::getKey(KeyCode::H);
    if (down == sounding_) return;
    // Only changes of state get past the test above, so a held button starts the horn once. The
    // state is noted even without a controller.
    sounding_ = down;
    GameController* gc = GameController::instance();
    if (!gc) return;
    if (down)
        gc->hornPlay();
    else
        gc->hornStop();
}

namespace {

// Trailer levels: metres and seconds of the way the autopilot couples.
constexpr float kBackFrom = 10.0f;     // hitch ahead of the coupling point when it starts to back
constexpr float kLineUpLimit = 26.0f;  // backs from here however well lined up
constexpr float kBackLook = 3.5f;      // metres along the line behind the hitch it steers at
constexpr float kLineLook = 6.0f;      // ahead of the truck when lining up
constexpr float kTowKmh = 32.0f;       // easy enough for the trailer on rough tracks
constexpr float kLiningSpeed = 3.5f;   // m/s
constexpr float kMissedSide = 1.0f;    // metres beside the coupling point at the end of a back: missed

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

glm::vec3 flatUnit(glm::vec3 v) {
    const float len = glm::length(flat(v));
    return len > 1e-5f ? flat(v) / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Right of a level direction, as the AI driver's lanes take it.
glm::vec3 rightOf(glm::vec3 on) { return {on.z, 0.0f, -on.x}; }

}  // namespace

std::vector<glm::vec3> passingPoints(glm::vec3 point, glm::vec3 facing, float side) {
    const glm::vec3 on = flatUnit(facing), right = rightOf(on);
    const float s = side < 0.0f ? -1.0f : 1.0f;
    // Past the trailer (it stands about 6 m back from its nose), then onto the line ahead of its nose.
    const struct {
        float along, beside;
    } legs[] = {{-11.0f, 4.5f}, {-5.0f, 4.5f}, {2.0f, 4.0f}, {8.0f, 1.5f}, {14.0f, 0.0f}, {40.0f, 0.0f}};
    std::vector<glm::vec3> way;
    for (const auto& leg : legs) way.push_back(point + on * leg.along + right * (s * leg.beside));
    return way;
}

std::vector<glm::vec3> wayRoundTrailer(const std::vector<glm::vec3>& route, size_t pickupIndex,
                                       glm::vec3 point, glm::vec3 facing, float side) {
    std::vector<glm::vec3> way;
    const size_t end = std::min(pickupIndex, route.size());
    // The road up to some way short of the trailer's tail.
    for (size_t i = 0; i < end && glm::length(flat(route[i] - point)) >= 15.0f; ++i) way.push_back(route[i]);
    // Heights only matter to the driver's reading of crests: the road's at the pick-up.
    const float y = route.empty() ? point.y : route[std::min(pickupIndex, route.size() - 1)].y;
    for (glm::vec3 q : passingPoints(point, facing, side)) way.push_back({q.x, y, q.z});
    return way;
}

bool MissionAutopilot::coupling(glm::vec3& point, glm::vec3& facing) const {
    const JointConnector* c = connector.get();
    if (!c) return false;
    point = c->transform().position();
    facing = flatUnit(c->transform().forward());
    return true;
}

bool MissionAutopilot::driving() const { return on_ && vehicle.get(); }

void MissionAutopilot::autoDrive() {
    GameObject* v = vehicle.get();
    if (!v || route.size() < 2) {
        Log::warning("autopilot: no vehicle or no way to drive");
        return;
    }
    if (Time::timeScale() == 0.0f) {
        if (GameController* gc = GameController::instance()) gc->resume();
    }
    if (driving() || waiting_) {
        waiting_ = false;
        on_ = false;
        if (AiDriver* d = driver_.get()) {
            d->drive = false;
            d->setEnabled(false);
        }
        if (auto* car = v->getComponent<CarController>()) {
            car->throttleInput = car->brakeInput = car->steerInput = car->handbrakeInput = 0.0f;
        }
        if (auto* input = v->getComponent<CarInput>()) input->setEnabled(true);
        Log::info("autopilot: off");
        return;
    }
    TruckEntry* e = entry.get();
    if (e && !e->inTruck()) {
        waiting_ = true;
        Log::info("autopilot: waiting to get in");
        update();
        return;
    }
    engage();
}

void MissionAutopilot::update() {
    if (!waiting_) return;
    TruckEntry* e = entry.get();
    levelManager* lm = levelManager::instance();
    // Getting in is open once the call is over.
    if (!e || !lm || !lm->truckEnter) return;
    waiting_ = false;
    e->enterTruck();
    lm->startLevel();
    engage();
}

void MissionAutopilot::engage() {
    GameObject* v = vehicle.get();
    if (!v) return;
    if (!driver_.get()) {
        AiDriver* d = v->addComponent<AiDriver>();
        // Gentle enough that the cargo stays in the bed, and into the destination rather than beside it.
        d->skill = 0.35f;
        d->maxSpeedKmh = 50.0f;
        d->arriveDistance = 1.5f;
        d->setEnabled(false);
        driver_ = d;
    }
    on_ = true;
    // The player's pedals would release what the driver presses.
    if (auto* input = v->getComponent<CarInput>()) input->setEnabled(false);
    Log::info("autopilot: on");
    if (!connector.wasSet()) return startPhase(Phase::Road);
    if (!connector.get()) return startPhase(Phase::Towing);
    // Already in front of the trailer, facing on: line up from here.
    glm::vec3 point, on;
    coupling(point, on);
    const glm::vec3 rel = flat(v->transform().transformPoint(hitch) - point);
    const float along = glm::dot(rel, on), beside = glm::dot(rel, rightOf(on));
    if (along > 2.0f && along < kLineUpLimit && std::abs(beside) < 5.0f &&
        glm::dot(flatUnit(v->transform().forward()), on) > 0.5f)
        return startPhase(Phase::LiningUp);
    startPhase(Phase::ToTrailer);
}

void MissionAutopilot::startPhase(Phase p) {
    phase_ = p;
    slowTime_ = 0.0f;
    AiDriver* d = driver_.get();
    GameObject* v = vehicle.get();
    if (!d || !v) return;
    switch (p) {
        case Phase::Road:
            if (d->route().empty()) d->setRoute(route, false);
            break;
        case Phase::ToTrailer: {
            glm::vec3 point, on;
            if (!coupling(point, on)) return startPhase(Phase::Towing);
            d->setRoute(wayRoundTrailer(route, pickupIndex, point, on, passSide), false);
            d->maxSpeedKmh = 50.0f;
            break;
        }
        case Phase::LiningUp:
        case Phase::Backing:
            d->drive = false;
            d->setEnabled(false);
            if (p == Phase::Backing) {
                ++attempts_;
                Log::info("autopilot: backing onto the trailer");
            }
            return;
        case Phase::Towing: {
            // From the pick-up on, at a pace the trailer takes.
            std::vector<glm::vec3> way{v->transform().position()};
            for (size_t i = pickupIndex + 1; i < route.size(); ++i) way.push_back(route[i]);
            d->setRoute(way, false);
            d->maxSpeedKmh = kTowKmh;
            // Pulling away with the trailer takes longer, and putting the truck back on the line with a
            // trailer on its hitch would throw the trailer about: patience before that.
            d->stuckSeconds = 8.0f;
            d->resetSeconds = 12.0f;
            Log::info("autopilot: towing");
            break;
        }
    }
    d->drive = true;
    d->setEnabled(true);
}

void MissionAutopilot::holdLine(CarController& car, bool backward) {
    const Transform& t = car.transform();
    glm::vec3 couplePoint, on;
    if (!coupling(couplePoint, on)) return;
    // Backing, the hitch follows the line; lining up, the truck's middle does.
    const glm::vec3 ref = backward ? t.transformPoint(hitch) : t.position();
    const float along = glm::dot(flat(ref - couplePoint), on);
    const glm::vec3 aim = couplePoint + on * (backward ? along - kBackLook : along + kLineLook);
    const glm::vec3 local = glm::inverse(t.rotation()) * flat(aim - ref);
    // Backing, the wheels turned to one side swing the tail to that side.
    const float angle = backward ? std::atan2(local.x, -local.z) : std::atan2(local.x, local.z);
    car.steerInput = std::clamp(1.5f * angle / glm::radians(std::max(1.0f, car.maxSteerAngle)), -1.0f, 1.0f);
    car.handbrakeInput = 0.0f;
    const float v = car.forwardSpeed();
    // Backing slows to a crawl over the last metres.
    const float want = backward ? -std::clamp(0.5f + 0.25f * along, 0.6f, 2.0f) : kLiningSpeed;
    const float err = backward ? v - want : want - v;  // > 0: too slow the way it goes
    float go = 0.0f, stop = 0.0f;
    if (err > 0.0f)
        go = std::clamp(0.25f + err / 3.0f, 0.0f, 0.6f);
    else if (err < -0.5f)
        stop = std::clamp(-err / 3.0f, 0.2f, 1.0f);
    // The brake pedal reverses from a standstill and the throttle brakes while rolling back.
    car.throttleInput = backward ? stop : go;
    car.brakeInput = backward ? go : stop;
    if (backward && v > 0.3f) {
        car.throttleInput = 0.0f;
        car.brakeInput = 1.0f;
    }
}

void MissionAutopilot::fixedUpdate() {
    if (!on_ || phase_ == Phase::Road) return;
    GameObject* v = vehicle.get();
    CarController* car = v ? v->getComponent<CarController>() : nullptr;
    if (!car) return;
    glm::vec3 couplePoint, on;
    if (phase_ != Phase::Towing && !coupling(couplePoint, on)) return startPhase(Phase::Towing);
    if (phase_ == Phase::Towing) return;
    const glm::vec3 rel = flat(v->transform().transformPoint(hitch) - couplePoint);
    const float along = glm::dot(rel, on), beside = glm::dot(rel, rightOf(on));
    const float facing = glm::dot(flatUnit(v->transform().forward()), on);
    const float dt = Time::fixedDeltaTime();
    slowTime_ = std::abs(car->forwardSpeed()) < 0.2f ? slowTime_ + dt : 0.0f;
    switch (phase_) {
        case Phase::ToTrailer:
            // Past the trailer's nose and turning onto its line.
            if (along > 3.0f && facing > 0.7f) startPhase(Phase::LiningUp);
            break;
        case Phase::LiningUp: {
            holdLine(*car, false);
            const float middle = glm::dot(flat(v->transform().position() - couplePoint), rightOf(on));
            if ((along >= kBackFrom && std::abs(middle) < 0.4f && std::abs(beside) < 0.4f &&
                 facing > 0.996f) ||
                along >= kLineUpLimit || slowTime_ > 3.0f)  // held up going forward: back from here
                startPhase(Phase::Backing);
            break;
        }
        case Phase::Backing:
            holdLine(*car, true);
            // Past the coupling point, beside it at the end, or held up: line up and back again.
            if (along < -1.0f || (along < 0.5f && std::abs(beside) > kMissedSide) || slowTime_ > 4.0f) {
                Log::info("autopilot: missed the hitch, lining up again");
                startPhase(Phase::LiningUp);
            }
            break;
        case Phase::Road:
        case Phase::Towing:
            break;
    }
}

}  // namespace br
