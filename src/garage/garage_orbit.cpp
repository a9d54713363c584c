/*
 * Turns touch, mouse and wheel input into a pitch, a yaw and a distance, from which garageOrbit
 * places its transform in each physics step. Drags feed a velocity that is added to the angles and
 * then decays, while zooming moves tDistance and the real distance trails behind it. PinchZoom
 * measures the fingers separately and passes the result on through touchWhell. Both classes use
 * validFinger() to remember which fingers went down on the interface.
 */
#include "garage/garage_orbit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/services/application.h"
#include "platform/ui/widgets.h"
#include "progress/keys.h"

namespace br {
namespace {

constexpr float kTouchGain = 0.002f;
constexpr float kMouseGain = 0.02f;
constexpr float kPinchRate = 0.05f, kPinchEase = 5.0f;
constexpr float kWheelRate = 5.0f, kWheelEase = 0.5f;

// Searches depth first. An inactive object rules out its whole subtree, but a miss on an active
// one does not, since children can lie outside their parent's rectangle. Disabled components and
// fully transparent images do not catch the press.
bool hits(GameObject* g, glm::vec2 point, glm::vec2 screen) {
    if (!g->activeInHierarchy()) return false;
    if (auto* layout = g->getComponent<RectLayout>()) {
        bool target = false;
        for (auto& c : g->components()) {
            if (!c->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(c.get()))
                target |= img->color.a > 0.0f;
            else if (auto* raw = dynamic_cast<RawImage*>(c.get()))
                target |= raw->color.a > 0.0f;
            else if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Slider*>(c.get()))
                target = true;
        }
        if (target && layout->screenRect(screen).contains(point)) return true;
    }
    for (size_t i = 0; i < g->children().size(); ++i)
        if (hits(g->children()[i].get(), point, screen)) return true;
    return false;
}

// Fingers are judged where they went down: one that slides onto a panel keeps turning the camera.
bool validFinger(std::set<int>& overUi, const Touch& touch) {
    if (touch.phase == TouchPhase::Began) {
        if (overInterface(touch.position))
            overUi.insert(touch.fingerId);
        else
            overUi.erase(touch.fingerId);
    }
    // Read before the id is erased below, so the event that lifts a finger is still judged by
    // where that finger started.
    bool valid = overUi.count(touch.fingerId) == 0;
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) overUi.erase(touch.fingerId);
    return valid;
}

}  // namespace

bool overInterface(glm::vec2 point) {
    const glm::vec2 screen = Input::screenSize();
    for (GameObject* root : Runtime::current().scenes().allRoots())
        if (hits(root, point, screen)) return true;
    return false;
}

bool PinchZoom::isValidTouch(const Touch& touch) { return validFinger(overUi_, touch); }

void PinchZoom::fixedUpdate() {
    if (Input::touchCount() != 2) {
        touchWhell = 0.0f;
        overUi_.clear();
        return;
    }
    Touch a = Input::getTouch(0), b = Input::getTouch(1);
    // Both are judged, so each one's start is remembered.
    bool validA = isValidTouch(a), validB = isValidTouch(b);
    if (!validA || !validB) return;
    // Subtracting the deltas gives the previous positions: fingers 200 pixels apart before and 180
    // now yield 20.
    float before = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    float now = glm::distance(a.position, b.position);
    touchWhell = before - now;
}

// With limits -20 to 80, 370 wraps to 10 and is kept, while 100 needs no wrap and is cut to 80.
float garageOrbit::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

bool garageOrbit::isValidTouch(const Touch& touch) { return validFinger(overUi_, touch); }

void garageOrbit::start() {
    Application::setTargetFrameRate(60);
    orbitEn = true;
    if (saveEn) {
        PrefStore& store = Runtime::current().prefs();
        defaultAngle.x = store.getFloat(keys::orbitX, defaultAngle.x);
        defaultAngle.y = store.getFloat(keys::orbitY, defaultAngle.y);
        tDistance = store.getFloat(keys::orbitDistance.name, keys::orbitDistance.fallback);
    }
    // distance is not set here, so the camera glides from its current value to the restored
    // tDistance.
    rotationXAxis = defaultAngle.x;
    rotationYAxis = defaultAngle.y;
}

void garageOrbit::fixedUpdate() {
    if (!orbitEn || !target.get()) return;
    const float step = Time::fixedDeltaTime();
    const bool phone = Application::platform() == RuntimePlatform::Android;
    if (phone) {
        if (Input::touchCount() == 1) {
            Touch t = Input::getTouch(0);
            // isValidTouch() has to come first: it must also see the Began and Ended phases to
            // keep overUi_ up to date, and testing for Moved first would hide them.
            if (isValidTouch(t) && t.phase == TouchPhase::Moved) {
                velocityX += t.deltaPosition.x * kTouchGain;
                velocityY += t.deltaPosition.y * kTouchGain;
            }
        } else {
            overUi_.clear();
        }
    } else {
        const bool down = Input::getMouseButton(0);
        // Judged just on the step where the button goes down, so a drag that later crosses a panel
        // keeps turning the camera.
        if (down && !mouseWasDown_) mouseOverUi_ = overInterface(Input::mousePosition());
        mouseWasDown_ = down;
        if (down && !mouseOverUi_) {
            velocityX += xSpeed * Input::getAxis("Mouse X") * kMouseGain;
            velocityY += ySpeed * Input::getAxis("Mouse Y") * kMouseGain;
        }
    }
    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    const glm::quat orientation = Transform::quatFromEuler({rotationXAxis, rotationYAxis, 0.0f});

    // The desktop build zooms with the mouse wheel, a phone with the pinch.
    if (phone) {
        const float whell = touchZoom ? touchZoom->touchWhell : 0.0f;
        // A pinch of 20 pixels takes 0.05 * 20 = 1 off the target distance. With a step of 0.02 s
        // the next line then closes a tenth of the remaining gap.
        tDistance = std::clamp(tDistance - kPinchRate * whell, distanceMin, distanceMax);
        distance += (tDistance - distance) * std::clamp(step * kPinchEase, 0.0f, 1.0f);
    } else {
        tDistance = std::clamp(tDistance - kWheelRate * Input::getAxis("Mouse ScrollWheel"), distanceMin,
                               distanceMax);
        distance += (tDistance - distance) * std::clamp(step * kWheelEase, 0.0f, 1.0f);
    }
    transform().setLocalRotation(orientation);
    transform().setLocalPosition(orientation * glm::vec3(0.0f, 0.0f, -distance));

    // With a step of 0.02 s and smoothTime 2, each step removes 4% of the velocity. The clamp
    // keeps a long step from reversing it.
    const float decay = std::clamp(step * smoothTime, 0.0f, 1.0f);
    velocityX += (0.0f - velocityX) * decay;
    velocityY += (0.0f - velocityY) * decay;
}

void garageOrbit::onDisable() {
    if (!saveEn) return;
    PrefStore& store = Runtime::current().prefs();
    store.setFloat(keys::orbitX, rotationXAxis);
    store.setFloat(keys::orbitY, rotationYAxis);
    // The target is stored rather than distance, so a zoom cut short by closing is restored at its
    // goal.
    store.setFloat(keys::orbitDistance.name, tDistance);
}

void garageOrbit::setDistanceLimits(float min, float max) {
    // Written as negated comparisons so that NaN limits are refused as well.
    if (!(min > 0.0f) || !(max >= min)) return;
    distanceMin = min;
    distanceMax = max;
    tDistance = std::clamp(tDistance, min, max);
}

void garageOrbit::setOrbiting(bool on) {
    // The angles are taken over just when orbiting resumes; calling this while already orbiting
    // merely stops the momentum.
    if (on && !orbitEn) pickUpFromCamera();
    orbitEn = on;
    velocityX = velocityY = 0.0f;
}

void garageOrbit::pickUpFromCamera() {
    // The camera sits at orientation * (0, 0, -distance) under the pivot, looking at it.
    const glm::vec3 p = transform().localPosition();
    const float d = glm::length(p);
    // So close to the pivot there is no usable direction, and dividing by d could fail, so the old
    // angles stay.
    if (d < 1e-4f) return;
    // Inverts the placement done in fixedUpdate(): p = (0, 3, -5.2) has length about 6, giving a
    // pitch of asin(0.5) = 30 degrees and a yaw of 0. The inner clamp guards asin against rounding
    // just past 1.
    rotationXAxis =
        ClampAngle(glm::degrees(std::asin(std::clamp(p.y / d, -1.0f, 1.0f))), yMinLimit, yMaxLimit);
    rotationYAxis = glm::degrees(std::atan2(-p.x, -p.z));
    // Both distances are set together, so no easing starts on resuming.
    distance = tDistance = std::clamp(d, distanceMin, distanceMax);
}

}  // namespace br
