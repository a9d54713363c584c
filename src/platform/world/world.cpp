#include "platform/world/world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "platform/render/sky.h"
#include "platform/world/environment.h"
#include "platform/world/terrain_collider.h"
#include "platform/world/terrain_mesh.h"

namespace br {

bool Marker::contains(const glm::vec3& point) const {
    if (!box) return false;
    const glm::vec3 local = glm::inverse(rotation) * (point - position);
    const glm::vec3 half = 0.5f * *box;
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
}

World* World::current() { return findObjectOfType<World>(); }

std::vector<WaterVolume*> World::water() const {
    std::vector<WaterVolume*> out;
    for (const Handle<WaterVolume>& h : water_)
        if (WaterVolume* w = h.get()) out.push_back(w);
    return out;
}

const Marker* World::marker(std::string_view name) const {
    for (const Marker& m : markers_)
        if (m.name == name) return &m;
    return nullptr;
}

std::vector<const Marker*> World::numbered(std::string_view prefix) const {
    std::vector<const Marker*> out;
    for (int i = 1;; ++i) {
        const Marker* m = marker(std::string(prefix) + " " + std::to_string(i));
        if (!m) break;
        out.push_back(m);
    }
    return out;
}

namespace {

Marker resolve(const MarkerDesc& s, const Heightfield& f) {
    Marker m;
    m.name = s.name;
    m.position = {s.at.x, f.heightAt(s.at.x, s.at.y) + s.above, s.at.y};
    m.yaw = s.yaw;
    m.rotation = glm::angleAxis(glm::radians(s.yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    m.box = s.box;
    return m;
}

// Tall walls just inside the edge of the ground, so nothing leaves the world.
void buildEdges(GameObject* root, const Heightfield& f) {
    GameObject* edges = GameObject::create("Edges", root);
    const float half = 0.5f * f.size(), top = f.maxHeight() + 40.0f, bottom = f.minHeight() - 10.0f;
    const float height = top - bottom, mid = 0.5f * (top + bottom), thick = 2.0f;
    const glm::vec3 places[4] = {{0.0f, mid, half - 1.0f},
                                 {0.0f, mid, -half + 1.0f},
                                 {half - 1.0f, mid, 0.0f},
                                 {-half + 1.0f, mid, 0.0f}};
    for (int k = 0; k < 4; ++k) {
        GameObject* g = GameObject::create("Edge" + std::to_string(k + 1), edges);
        g->transform().setPosition(places[k]);
        auto* box = g->addComponent<BoxCollider>();
        box->setSize(k < 2 ? glm::vec3(f.size(), height, thick) : glm::vec3(thick, height, f.size()));
    }
}

}  // namespace

GameObject* buildWorld(std::shared_ptr<const WorldDesc> desc) {
    if (!desc) return nullptr;
    const Environment& env = environmentOf(desc->environment);
    GameObject* root = GameObject::create("World");
    auto* world = root->addComponent<World>();
    world->desc_ = desc;
    world->build_ = buildTerrain(*desc);
    const Heightfield& field = *world->build_.field;

    auto* sky = root->addComponent<Sky>();
    sky->top = env.skyTop;
    sky->horizon = env.skyHorizon;
    sky->fog = env.fog;
    sky->fogStart = env.fogStart;

    GameObject* terrain = GameObject::create("Terrain", root);
    auto* collider = terrain->addComponent<TerrainCollider>();
    collider->surface = desc->terrain.ground;
    collider->setField(world->build_.field);
    terrain->addComponent<TerrainRenderer>()->mesh = buildTerrainMesh(field, env);
    buildEdges(root, field);

    GameObject* sun = GameObject::create("Sun", root);
    sun->transform().setEulerAngles({env.sunAngles.x, env.sunAngles.y, 0.0f});
    auto* light = sun->addComponent<Light>();
    light->color = env.sun;
    light->ambient = env.ambient;

    GameObject* waterRoot = GameObject::create("Water", root);
    for (size_t i = 0; i < desc->water.size(); ++i) {
        const WaterDesc& w = desc->water[i];
        auto* v = GameObject::create(w.name, waterRoot)->addComponent<WaterVolume>();
        v->shape = w.shape;
        v->center = w.center;
        v->radius = w.radius;
        v->line = world->build_.waterLines[i];
        v->halfWidth = 0.5f * w.width;
        v->level = world->build_.waterLevels[i];
        v->depth = w.depth;
        v->density = w.density;
        v->drag = w.drag;
        v->color = env.water;
        world->water_.emplace_back(v);
    }

    world->props_ = std::make_shared<const std::vector<PropInstance>>(placeProps(*desc, field));
    GameObject* props = GameObject::create("Props", root);
    auto* drawn = props->addComponent<PropRenderer>();
    drawn->environment = desc->environment;
    drawn->props = world->props_;
    buildPropColliders(props, world->props_, desc->environment);

    GameObject* markers = GameObject::create("Markers", root);
    for (const MarkerDesc& s : desc->markers) {
        world->markers_.push_back(resolve(s, field));
        const Marker& m = world->markers_.back();
        GameObject* g = GameObject::create(m.name, markers);
        g->transform().setPosition(m.position);
        g->transform().setRotation(m.rotation);
    }
    return root;
}

}  // namespace br
