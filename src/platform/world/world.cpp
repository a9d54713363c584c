/*
 * Turns a world description into a tree of scene objects under one root, and answers later lookups
 * of markers and water on it. The ground is built first, because edge walls, bridges, props and
 * markers all read heights from its field. Results that outlive the build are kept on the world
 * component: the terrain build, resolved markers, the prop list and handles to the water volumes.
 * Markers from the description go in before the ones derived from bridges, so a name already taken
 * wins, and the marker objects come last so they cover both kinds.
 */
#include "platform/world/world.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sky.h"
#include "platform/world/ambience.h"
#include "platform/world/environment.h"
#include "platform/world/terrain_collider.h"
#include "platform/world/terrain_mesh.h"

namespace br {

// Works in the box's own frame: undoing the rotation about the centre turns the test into three
// comparisons against the half edges. Points exactly on a face count as inside.
bool Marker::contains(const glm::vec3& point) const {
    if (!box) return false;
    const glm::vec3 local = glm::inverse(rotation) * (point - position);
    const glm::vec3 half = 0.5f * *box;
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
}

World* World::current() { return findObjectOfType<World>(); }

// Handles that no longer resolve are left out, so once a volume is gone the later ones move down
// and an index no longer matches the description's order.
std::vector<WaterVolume*> World::water() const {
    std::vector<WaterVolume*> out;
    for (const Handle<WaterVolume>& h : water_)
        if (WaterVolume* w = h.get()) out.push_back(w);
    return out;
}

// A linear scan in which the first of several markers with the same name wins. The pointer leads
// into `markers_`, so adding a marker after the build could leave it dangling.
const Marker* World::marker(std::string_view name) const {
    for (const Marker& m : markers_)
        if (m.name == name) return &m;
    return nullptr;
}

// Looks up one number after another and stops at the first gap: with "checkpoint 1", "checkpoint
// 2" and "checkpoint 4" present, two are returned. No "checkpoint 1" gives an empty list.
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
    // `at` is a point on the ground plane, so its y is the world's z.
    m.position = {s.at.x, f.heightAt(s.at.x, s.at.y) + s.above, s.at.y};
    m.yaw = s.yaw;
    m.rotation = glm::angleAxis(glm::radians(s.yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    m.box = s.box;
    return m;
}

// Tall walls just inside the edge of the ground, so nothing leaves the world.
void buildEdges(GameObject* root, const Heightfield& f) {
    GameObject* edges = GameObject::create("Edges", root);
    // The walls reach from 10 m under the lowest ground to 40 m over the highest. For a 400 m
    // field `half` is 200, so a wall centred at 199 and 2 m thick fills 198 to 200, its outer face
    // flush with the edge of the ground.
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
        // The first two places lie on the z edges and so run along x; the other two run along z.
        box->setSize(k < 2 ? glm::vec3(f.size(), height, thick) : glm::vec3(thick, height, f.size()));
    }
}

// A box with looks but no collider. The size is applied as the object's scale, so anything
// parented under it would be stretched too.
GameObject* drawnBox(const std::string& name, GameObject* parent, const std::shared_ptr<Material>& material,
                     glm::vec3 position, glm::vec3 size) {
    GameObject* g = GameObject::create(name, parent);
    g->transform().setLocalPosition(position);
    g->transform().setLocalScale(size);
    auto* mesh = g->addComponent<MeshRenderer>();
    mesh->primitive = Primitive::Box;
    mesh->sharedMaterial = material;
    return g;
}

// A solid box (collider unscaled, the drawn box under it scaled), placed in its parent's space.
GameObject* solidBox(const std::string& name, GameObject* parent, const std::shared_ptr<Material>& material,
                     glm::vec3 position, glm::vec3 size, SurfaceKind surface) {
    GameObject* g = GameObject::create(name, parent);
    g->transform().setLocalPosition(position);
    auto* box = g->addComponent<BoxCollider>();
    box->setSize(size);
    box->surface = surface;
    // The look is a child because a collider's size is multiplied by its object's scale; scaling
    // `g` itself would count the size twice.
    drawnBox("Look", g, material, glm::vec3(0.0f), size);
    return g;
}

// Metres (road samples) before a bridge that its marker stands.
constexpr size_t kBridgeApproach = 15;

// "<road> bridge", then "<road> bridge 2" for the road's second, and so on.
std::string bridgeName(const WorldDesc& desc, const std::vector<BridgeSpan>& bridges, size_t index) {
    // Counts earlier bridges on the same road. With bridges on roads 0, 1, 0, index 2 finds one
    // before it and gets the suffix " 2". The scene object and the marker both take their name
    // from here, which keeps them equal.
    int before = 0;
    for (size_t i = 0; i < index; ++i) before += bridges[i].road == bridges[index].road ? 1 : 0;
    const std::string name = desc.roads[bridges[index].road].name + " bridge";
    return before ? name + " " + std::to_string(before + 1) : name;
}

// A bridge along a road's span: straight deck pieces of a few metres, each from one point of the span's
// line to another, with its top on the line, rails along both edges and piers down to the ground.
void buildBridge(GameObject* parent, const std::string& name, const BridgeSpan& b, const RoadDesc& road,
                 const Heightfield& f) {
    GameObject* bridge = GameObject::create(name, parent);
    const bool concrete = road.surface == SurfaceKind::Asphalt;
    auto deckLook = std::make_shared<Material>(
        "Deck", concrete ? Color{0.58f, 0.57f, 0.55f, 1.0f} : Color{0.50f, 0.37f, 0.24f, 1.0f});
    auto railLook = std::make_shared<Material>(
        "Rail", concrete ? Color{0.70f, 0.70f, 0.68f, 1.0f} : Color{0.38f, 0.27f, 0.17f, 1.0f});
    constexpr float kThick = 0.5f, kRail = 0.9f;
    constexpr size_t kStep = 6;  // samples (metres) per piece
    const float width = b.width + 0.6f;
    // Neighbouring pieces share an end point, and the last may be shorter: 15 samples give 0 to 6,
    // 6 to 12 and 12 to 14. A line of fewer than two points gives no pieces.
    for (size_t k = 0; k + 1 < b.line.size(); k += kStep) {
        const size_t e = std::min(k + kStep, b.line.size() - 1);
        const glm::vec3 from = b.line[k], to = b.line[e];
        const glm::vec3 along = to - from;
        const float length = glm::length(along);
        // Coinciding ends have no direction, and the division by `length` below needs one.
        if (length < 1e-3f) continue;
        const float yaw = std::atan2(along.x, along.z);
        // Negative because a positive turn about +X tips +Z downwards: a 1 m rise over a length of
        // 2 m gives -30 degrees. The clamp keeps rounding from pushing the ratio outside what asin
        // accepts.
        const float pitch = -std::asin(std::clamp(along.y / length, -1.0f, 1.0f));
        // Pitch applies first, about the piece's own x axis, then yaw; the other order would roll
        // the deck on slopes.
        const glm::quat q = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)) *
                            glm::angleAxis(pitch, glm::vec3(1.0f, 0.0f, 0.0f));
        GameObject* piece = GameObject::create("Span " + std::to_string(k / kStep + 1), bridge);
        piece->transform().setPosition(0.5f * (from + to));
        piece->transform().setRotation(q);
        // A little longer than the chord, so pieces overlap at bends.
        const float l = length + 0.4f;
        // Lowered by half its thickness so that the top face, not the centre, lies on the span's
        // line.
        solidBox("Deck", piece, deckLook, {0.0f, -0.5f * kThick, 0.0f}, {width, kThick, l}, road.surface);
        for (float side : {-1.0f, 1.0f}) {
            solidBox(side < 0.0f ? "Rail L" : "Rail R", piece, railLook,
                     {side * (0.5f * width - 0.1f), 0.5f * kRail, 0.0f}, {0.2f, kRail, l}, road.surface);
            // A pier at the start of the piece, down to the ground (none on the banks).
            const glm::vec3 foot = from + q * glm::vec3(side * (0.5f * width - 0.6f), 0.0f, 0.0f);
            // Measured from the deck's underside to the ground, so a gap of 0.3 m or less gets no
            // pier.
            const float drop = foot.y - kThick - f.heightAt(foot.x, foot.z);
            if (k > 0 && drop > 0.3f)
                drawnBox("Pier", piece, railLook,
                         glm::inverse(q) * (foot - piece->transform().position()) -
                             glm::vec3(0.0f, kThick + 0.5f * drop, 0.0f),
                         {0.5f, drop, 0.5f});
        }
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

    // What the place sounds like when nothing drives by; heard everywhere alike, under the music.
    auto* ambience = GameObject::create("Ambience", root)->addComponent<AudioSource>();
    ambience->setClip(ambienceClip(desc->environment));
    ambience->loop = true;
    ambience->setVolume(kAmbienceVolume);
    ambience->play();

    GameObject* terrain = GameObject::create("Terrain", root);
    auto* collider = terrain->addComponent<TerrainCollider>();
    collider->surface = desc->terrain.ground;
    // The collider and the drawn mesh take the same field, so the ground that is hit matches the
    // ground that is seen.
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
        // `waterLines` and `waterLevels` are matched to the description's water by index, so the
        // three must keep the same order and length.
        v->line = world->build_.waterLines[i];
        v->halfWidth = 0.5f * w.width;
        v->level = world->build_.waterLevels[i];
        v->depth = w.depth;
        v->density = w.density;
        v->drag = w.drag;
        v->color = env.water;
        world->water_.emplace_back(v);
    }

    GameObject* bridges = GameObject::create("Bridges", root);
    for (size_t i = 0; i < world->build_.bridges.size(); ++i) {
        const BridgeSpan& b = world->build_.bridges[i];
        buildBridge(bridges, bridgeName(*desc, world->build_.bridges, i), b, desc->roads[b.road], field);
    }

    // One immutable list is shared by the world, the renderer and the collider builder, so what is
    // drawn, hit and reported comes from the same placement.
    world->props_ = std::make_shared<const std::vector<PropInstance>>(placeProps(*desc, field));
    GameObject* props = GameObject::create("Props", root);
    auto* drawn = props->addComponent<PropRenderer>();
    drawn->environment = desc->environment;
    drawn->props = world->props_;
    buildPropColliders(props, world->props_, desc->environment);

    for (const MarkerDesc& s : desc->markers) world->markers_.push_back(resolve(s, field));
    // Each bridge names a place on its road a little before it, facing it, unless the file has a marker
    // of that name.
    for (size_t i = 0; i < world->build_.bridges.size(); ++i) {
        const BridgeSpan& b = world->build_.bridges[i];
        const std::string name = bridgeName(*desc, world->build_.bridges, i);
        // Checked after the description's markers are in, which lets one of the same name replace
        // the derived place.
        if (world->marker(name)) continue;
        const std::vector<glm::vec2>& line = world->build_.roadLines[b.road];
        // Compared before subtracting because the index is unsigned and would wrap: a bridge
        // starting at sample 40 gets its marker at 25, one starting at 10 gets it at 0.
        const size_t at = b.first > kBridgeApproach ? b.first - kBridgeApproach : 0;
        const glm::vec2 ahead = line[std::min(at + 1, line.size() - 1)] - line[at];
        MarkerDesc m;
        m.name = name;
        m.at = line[at];
        // The vector's y is the world's z, so a road running along +X, (1, 0), gives 90 degrees
        // and one along +Z gives 0.
        m.yaw = glm::degrees(std::atan2(ahead.x, ahead.y));
        world->markers_.push_back(resolve(m, field));
    }
    GameObject* markers = GameObject::create("Markers", root);
    for (const Marker& m : world->markers_) {
        GameObject* g = GameObject::create(m.name, markers);
        g->transform().setPosition(m.position);
        g->transform().setRotation(m.rotation);
    }
    return root;
}

}  // namespace br
