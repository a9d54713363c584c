#include "platform/vehicles/ground_effects.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/services/application.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/wheel_controller.h"
#include "platform/world/environment.h"
#include "platform/world/world.h"

namespace br {
namespace {

constexpr int kTrackPoints = 32;   // points in one ribbon before the next one in the ring takes over
constexpr float kMarkStep = 0.5f;  // metres between the points of a ribbon

bool dusty(SurfaceKind s) {
    return s == SurfaceKind::Dirt || s == SurfaceKind::Gravel || s == SurfaceKind::Sand ||
           s == SurfaceKind::Snow;
}

// Dust thrown up per second at 10 m/s, by surface: fine sand and powder snow most, gravel least.
float dustRate(SurfaceKind s) {
    switch (s) {
        case SurfaceKind::Sand:
            return 40.0f;
        case SurfaceKind::Snow:
            return 32.0f;
        case SurfaceKind::Dirt:
            return 26.0f;
        case SurfaceKind::Gravel:
            return 16.0f;
        default:
            return 0.0f;
    }
}

Color alpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }
Color shade(Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

GroundEffectBudget groundEffectBudget(int level) {
    // Measured in a desert race (four trucks on sand, 1280 x 720, software renderer): what the puffs cost
    // is the pixels they cover, so the lower qualities throw fewer and smaller ones.
    if (level <= 1) return {0.25f, 12, 0, 0, 0.7f};
    if (level <= 3) return {0.5f, 24, 2, 4, 0.85f};
    return {1.0f, 60, 4, 6, 1.0f};
}

GroundEffects::GroundEffects() {
    // A neutral earth until the world says otherwise.
    groundColor.fill(Color{0.55f, 0.48f, 0.38f, 1.0f});
    groundColor[static_cast<size_t>(SurfaceKind::Sand)] = {0.86f, 0.76f, 0.55f, 1.0f};
    groundColor[static_cast<size_t>(SurfaceKind::Snow)] = {0.93f, 0.95f, 0.98f, 1.0f};
    groundColor[static_cast<size_t>(SurfaceKind::Mud)] = {0.32f, 0.24f, 0.16f, 1.0f};
    groundColor[static_cast<size_t>(SurfaceKind::Asphalt)] = {0.25f, 0.25f, 0.26f, 1.0f};
}

Color GroundEffects::dustColor(SurfaceKind s) const {
    // Dust is the ground lifted into the light: a little paler than it lies.
    const Color g = groundColor[static_cast<size_t>(s)];
    return Color{0.75f * g.r + 0.25f, 0.75f * g.g + 0.25f, 0.75f * g.b + 0.25f, 0.5f};
}

void GroundEffects::start() {
    if (const World* world = World::current()) groundColor = environmentOf(world->desc().environment).ground;
    budget_ = groundEffectBudget(qualityLevel >= 0 ? qualityLevel : Application::qualityLevel());
    CarController* car = getComponent<CarController>();
    std::vector<WheelController*> all;
    for (WheelController* w : gameObject()->getComponentsInChildren<WheelController>(true))
        if (!car || w->car() == car) all.push_back(w);
    // The rear wheels leave tracks first: the front ones run in them.
    std::vector<WheelController*> byTail = all;
    std::stable_sort(byTail.begin(), byTail.end(), [](WheelController* a, WheelController* b) {
        return a->transform().localPosition().z < b->transform().localPosition().z;
    });
    for (size_t i = 0; i < all.size(); ++i) {
        const auto rank = std::find(byTail.begin(), byTail.end(), all[i]) - byTail.begin();
        fitWheel(all[i], static_cast<int>(i), rank < budget_.trackWheels);
    }
}

void GroundEffects::fitWheel(WheelController* wc, int index, bool tracks) {
    Wheel w;
    w.wheel = wc;
    const std::string n = std::to_string(index + 1);
    // Children of the vehicle, so they go with it; each frame they move to the contact (particles and
    // ribbon points stay where they were laid, in the world).
    GameObject* dust = GameObject::create("WheelDust" + n, gameObject());
    auto* d = dust->addComponent<ParticleEmitter>();
    d->rate = 0.0f;
    d->maxParticles = budget_.maxParticles;
    w.dust = d;
    GameObject* splash = GameObject::create("WheelSplash" + n, gameObject());
    auto* s = splash->addComponent<ParticleEmitter>();
    s->rate = 0.0f;
    s->lifetime = 0.9f;
    s->speed = 3.5f;
    s->spread = 35.0f;
    s->startSize = 0.25f * budget_.sizeShare;
    s->endSize = 0.7f * budget_.sizeShare;
    s->acceleration = {0.0f, -9.0f, 0.0f};
    s->startColor = {0.85f, 0.92f, 0.98f, 0.85f};
    s->endColor = {0.85f, 0.92f, 0.98f, 0.0f};
    s->maxParticles = budget_.maxParticles;
    w.splash = s;
    if (tracks)
        for (int k = 0; k < budget_.trackSegments; ++k) {
            GameObject* g = GameObject::create("WheelTrack" + n + "_" + std::to_string(k + 1), gameObject());
            auto* line = g->addComponent<LineRenderer>();
            line->alignment = LineRenderer::Alignment::Ground;
            line->width = std::max(0.15f, 0.55f * wc->radius());
            w.tracks.push_back({line, -1.0f, Color{}});
        }
    wheels_.push_back(std::move(w));
}

void GroundEffects::throwDust(Wheel& w, const WheelContact& c) {
    ParticleEmitter* d = w.dust.get();
    WheelController* wc = w.wheel.get();
    if (!d || !wc) return;
    const float speed = std::abs(c.groundSpeed);
    const bool mud = c.surface == SurfaceKind::Mud;
    float rate = 0.0f;
    if (c.grounded && wc->drive && (dusty(c.surface) || mud) && (speed > 1.0f || c.slideSpeed > 1.0f)) {
        const float base = mud ? 30.0f : dustRate(c.surface);
        rate = base * budget_.particleShare * (speed / 10.0f + 0.25f * std::min(c.slideSpeed, 12.0f));
    }
    d->rate = std::isfinite(rate) ? rate : 0.0f;
    if (d->rate <= 0.0f) return;
    const Color ground = groundColor[static_cast<size_t>(c.surface)];
    // Thrown back and up from the tyre: dust drifts and grows, mud flies in heavy clots and falls.
    const glm::vec3 back =
        -glm::sign(c.groundSpeed == 0.0f ? 1.0f : c.groundSpeed) * wc->transform().forward();
    const glm::vec3 up = glm::normalize(c.normal + (mud ? 1.0f : 0.6f) * back);
    Transform& t = d->transform();
    t.setPosition(c.point + 0.1f * c.normal);
    t.setRotation(glm::quat(glm::vec3(0.0f, 1.0f, 0.0f), up));
    if (mud) {
        d->lifetime = 0.8f;
        d->speed = 2.0f + 0.3f * std::min(speed + c.slideSpeed, 15.0f);
        d->spread = 25.0f;
        d->startSize = 0.18f * budget_.sizeShare;
        d->endSize = 0.3f * budget_.sizeShare;
        d->acceleration = {0.0f, -9.0f, 0.0f};
        d->startColor = alpha(shade(ground, 0.8f), 0.95f);
        d->endColor = alpha(shade(ground, 0.8f), 0.0f);
    } else {
        d->lifetime = 1.6f;
        d->speed = 1.0f + 0.1f * std::min(speed, 20.0f);
        d->spread = 45.0f;
        d->startSize = 0.4f * budget_.sizeShare;
        d->endSize = 2.4f * budget_.sizeShare;
        d->acceleration = {0.0f, 0.3f, 0.0f};
        d->startColor = dustColor(c.surface);
        d->endColor = alpha(dustColor(c.surface), 0.0f);
    }
}

void GroundEffects::wade(Wheel& w, const WheelContact& c) {
    ParticleEmitter* s = w.splash.get();
    if (!s) return;
    const bool in = c.inWater;
    if (in) s->transform().setPosition(c.point + glm::vec3(0.0f, c.waterDepth, 0.0f));
    // Into the water: a burst as big as the plunge is fast; in it, a wake while the wheel moves.
    if (in && !w.wasInWater)
        s->emit(std::clamp(static_cast<int>(budget_.particleShare * (8.0f + 3.0f * std::abs(c.groundSpeed))),
                           4, budget_.maxParticles));
    w.wasInWater = in;
    const float speed = std::abs(c.groundSpeed);
    s->rate = in && speed > 0.8f ? budget_.particleShare * 6.0f * speed : 0.0f;
}

void GroundEffects::mark(Wheel& w, const WheelContact& c, float now) {
    if (w.tracks.empty()) return;
    // Fade what is laid; a ribbon whose newest point is older than the life is cleared for reuse.
    for (Track& t : w.tracks) {
        LineRenderer* line = t.line.get();
        if (!line || t.lastMark < 0.0f) continue;
        const float age = now - t.lastMark;
        if (age >= trackLife) {
            line->setPositionCount(0);
            t.lastMark = -1.0f;
            continue;
        }
        line->color = alpha(t.color, t.color.a * (1.0f - age / trackLife));
    }
    const Surface& record = c.record ? *c.record : surfaceOf(c.surface);
    const bool soft = record.sinking > 0.0f;
    const bool marking =
        c.grounded && !c.inWater &&
        (soft ? std::abs(c.groundSpeed) > 0.5f || c.slideSpeed > 1.0f : c.slideSpeed > skidSlide);
    if (!marking) {
        w.current = -1;
        return;
    }
    const Color color = soft ? alpha(shade(groundColor[static_cast<size_t>(c.surface)], 0.62f), 0.7f)
                             : Color{0.05f, 0.05f, 0.05f, 0.65f};
    const glm::vec3 at = c.point + 0.03f * c.normal;
    auto startRibbon = [&] {
        // The oldest ribbon of the ring takes over.
        int oldest = 0;
        for (int k = 0; k < static_cast<int>(w.tracks.size()); ++k) {
            const float a = w.tracks[static_cast<size_t>(k)].lastMark,
                        b = w.tracks[static_cast<size_t>(oldest)].lastMark;
            if (a < b) oldest = k;
        }
        w.current = oldest;
        Track& t = w.tracks[static_cast<size_t>(oldest)];
        if (LineRenderer* line = t.line.get()) line->setPositions({at});
        t.color = color;
    };
    if (w.current < 0) startRibbon();
    Track* t = &w.tracks[static_cast<size_t>(w.current)];
    LineRenderer* line = t->line.get();
    if (!line) return;
    // Where the ground changes, a new ribbon in the new colour.
    if (t->color.r != color.r || t->color.g != color.g || t->color.b != color.b) {
        const glm::vec3 last = line->positionCount() > 0 ? line->getPosition(line->positionCount() - 1) : at;
        startRibbon();
        t = &w.tracks[static_cast<size_t>(w.current)];
        line = t->line.get();
        if (!line) return;
        line->setPositions({last, at});
    }
    const int n = line->positionCount();
    if (n == 0 || glm::distance(line->getPosition(n - 1), at) >= kMarkStep) {
        if (n >= kTrackPoints) {
            startRibbon();
            t = &w.tracks[static_cast<size_t>(w.current)];
            line = t->line.get();
            if (!line) return;
            line->setPositions({line->getPosition(0), at});
        } else {
            line->setPositionCount(n + 1);
            line->setPosition(n, at);
        }
    }
    t->lastMark = now;
    line->color = color;
}

void GroundEffects::update() {
    const float now = static_cast<float>(Time::time());
    for (Wheel& w : wheels_) {
        WheelController* wc = w.wheel.get();
        if (!wc) continue;
        const WheelContact c = wc->contact();
        throwDust(w, c);
        wade(w, c);
        mark(w, c, now);
    }
}

int GroundEffects::dustParticles() const {
    int n = 0;
    for (const Wheel& w : wheels_)
        if (const ParticleEmitter* d = w.dust.get()) n += static_cast<int>(d->particles().size());
    return n;
}

int GroundEffects::splashParticles() const {
    int n = 0;
    for (const Wheel& w : wheels_)
        if (const ParticleEmitter* s = w.splash.get()) n += static_cast<int>(s->particles().size());
    return n;
}

int GroundEffects::trackRibbons() const {
    int n = 0;
    for (const Wheel& w : wheels_)
        for (const Track& t : w.tracks)
            if (const LineRenderer* l = t.line.get(); l && l->positionCount() >= 2) ++n;
    return n;
}

}  // namespace br
