/*
 * Turns hard hits on a vehicle's body into a number, shakes a camera for a time set by it, and
 * paints the body in a remembered colour. CarDamage raises the runtime's one damage event;
 * CameraShake subscribes on its first enable, stays subscribed while disabled and unsubscribes
 * when destroyed. CarColorPalet works apart from both and keeps its palette index in the
 * preferences.
 */
#include "vehicle/body_addons.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"

namespace br {
namespace {

struct DamageEvent {
    OnDamage event;
};

}  // namespace

OnDamage& CarDamage::_OnDamage() { return Runtime::current().local<DamageEvent>().event; }

// A speed of 7.5 rounds to 8 and counts, 7.4 gives 7 and does not; NaN or infinity gives 0, which
// is below kMinImpact.
float CarDamage::impactOf(float relativeSpeed) {
    // nearbyint rounds in the current mode, which is to nearest with halves to even.
    return std::isfinite(relativeSpeed) ? std::nearbyint(relativeSpeed) : 0.0f;
}

void CarDamage::onCollisionEnter(const Collision& collision) {
    if (collision.contacts.empty()) return;
    const Collider* mine = collision.contacts.front().thisCollider;
    // Only the body collider counts; wheels and other parts are ignored.
    if (!mine || !mine->gameObject() || mine->gameObject()->name() != "COLL") return;
    const float impact = impactOf(glm::length(collision.relativeVelocity));
    if (impact >= kMinImpact) _OnDamage().raise(impact);
}

Transform* CameraShake::camera() const {
    GameObject* g = camTransform.get();
    return g ? &g->transform() : &transform();
}

void CameraShake::awake() {
    if (!camTransform) camTransform = gameObject();
}

void CameraShake::onEnable() {
    shakeDuration = 0.0f;
    if (!subscribed_) {
        CarDamage::_OnDamage().add(this, &CameraShake::CarDamage__OnDamage);
        subscribed_ = true;
    }
    // The rest position: update writes the camera from it every frame, so a local move made by
    // other code is overwritten.
    originalPos = camera()->localPosition();
}

void CameraShake::onDisable() {
    // Leave the camera where it belongs, not at the last shaken point.
    if (shakeDuration > 0.0f) camera()->setLocalPosition(originalPos);
    shakeDuration = 0.0f;
}

// The event belongs to the runtime, so a subscription left behind would call a destroyed object.
void CameraShake::onDestroy() {
    if (subscribed_) CarDamage::_OnDamage().remove(this, &CameraShake::CarDamage__OnDamage);
    subscribed_ = false;
}

// Replaces the time left instead of adding to it: a hit of 8 with 12 seconds left cuts the shake
// to 8.
void CameraShake::CarDamage__OnDamage(float damage) { shakeDuration = damage; }

void CameraShake::update() {
    Transform* cam = camera();
    if (shakeDuration > 0.0f) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        glm::vec3 p;
        // Draws again until the point lies in the unit sphere, so no direction is favoured and the
        // offset is at most shakeAmount long; (1, 1, 1) has squared length 3 and is rejected.
        do {
            p = {u(rng_), u(rng_), u(rng_)};
        } while (glm::dot(p, p) > 1.0f);
        cam->setLocalPosition(originalPos + p * shakeAmount);
        shakeDuration -= Runtime::current().time().deltaTime * decreaseFactor;
    } else {
        shakeDuration = 0.0f;
        cam->setLocalPosition(originalPos);
    }
}

std::string CarColorPalet::key() const { return gameObject()->name() + "_Color"; }

void CarColorPalet::onEnable() { ExternalRefreshColor(); }

void CarColorPalet::ExternalRefreshColor() {
    int index = Runtime::current().prefs().getInt(key(), defaultColorIndex);
    if (index < 0 || static_cast<size_t>(index) >= ColorPalet.size()) {
        // A save from another palette: show the default instead of reading past the list.
        if (!ColorPalet.empty())
            Log::warning("CarColorPalet: saved colour " + std::to_string(index) + " of " + key() +
                         " is not in the palette; using " + std::to_string(defaultColorIndex));
        // The preferences keep the old index. paint checks the range again, because the default
        // can lie outside the palette too.
        index = defaultColorIndex;
    }
    saveindex_ = index;
    paint(index);
}

void CarColorPalet::GUICarColorButton__ChangeCarColor(int index) {
    if (index < 0 || static_cast<size_t>(index) >= ColorPalet.size()) return;
    Runtime::current().prefs().setInt(key(), index);
    saveindex_ = index;
    paint(index);
}

void CarColorPalet::paint(int index) {
    if (!carBody || index < 0 || static_cast<size_t>(index) >= ColorPalet.size()) return;
    const Color32& c = ColorPalet[static_cast<size_t>(index)];
    carBody->setColor(Material::kMainColor,
                      Color{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f});
}

}  // namespace br
