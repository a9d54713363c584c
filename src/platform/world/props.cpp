/*
 * Describes the props, decides where they stand and makes them solid. `propShape()` gives the
 * parts, footprint and body of a kind in an environment. `placeProps()` uses the footprints to
 * turn the world description and the finished heightfield into a list of instances, so roads, pads
 * and water must be marked in the field beforehand. `buildPropColliders()` then shares that list
 * with a component, which reads the same shapes again to put one body per solid prop into a single
 * compound.
 */
#include "platform/world/props.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/collider.h"
#include "platform/world/noise.h"

namespace br {
namespace {

constexpr Color rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// The body is a capsule from the ground to 4 m around the trunk, so the wide crown does not stop
// anything. For capsules `bodySize` holds the radius and then the full height, caps included.
PropShape tree(Color leaves) {
    PropShape s;
    s.parts = {{Primitive::Cylinder, {0.0f, 1.6f, 0.0f}, {0.45f, 3.2f, 0.45f}, {}, rgb(0.36f, 0.25f, 0.15f)},
               {Primitive::Sphere, {0.0f, 4.4f, 0.0f}, {3.6f, 3.0f, 3.6f}, {}, leaves},
               {Primitive::Sphere, {0.7f, 5.5f, 0.4f}, {2.3f, 2.0f, 2.3f}, {}, leaves}};
    s.footprint = 1.5f;
    s.body = PropBody::Capsule;
    s.bodyCenter = {0.0f, 2.0f, 0.0f};
    s.bodySize = {0.35f, 4.0f, 0.0f};
    return s;
}

PropShape pine(Color needles) {
    PropShape s;
    s.parts = {{Primitive::Cylinder, {0.0f, 1.0f, 0.0f}, {0.4f, 2.0f, 0.4f}, {}, rgb(0.32f, 0.22f, 0.14f)},
               {Primitive::Cone, {0.0f, 3.3f, 0.0f}, {3.6f, 3.6f, 3.6f}, {}, needles},
               {Primitive::Cone, {0.0f, 5.3f, 0.0f}, {2.7f, 3.0f, 2.7f}, {}, needles},
               {Primitive::Cone, {0.0f, 7.0f, 0.0f}, {1.7f, 2.4f, 1.7f}, {}, needles}};
    s.footprint = 1.6f;
    s.body = PropBody::Capsule;
    s.bodyCenter = {0.0f, 2.0f, 0.0f};
    s.bodySize = {0.3f, 4.0f, 0.0f};
    return s;
}

PropShape palm() {
    PropShape s;
    const Color trunk = rgb(0.50f, 0.38f, 0.24f), frond = rgb(0.22f, 0.50f, 0.16f);
    s.parts = {{Primitive::Cylinder, {0.0f, 3.0f, 0.0f}, {0.35f, 6.0f, 0.35f}, {}, trunk}};
    // Five fronds stand 72 degrees apart on a ring of 1.3 m. Each is yawed by the same angle that
    // places it, so its long z axis points away from the trunk; the first sits at z = 1.3.
    for (int i = 0; i < 5; ++i)
        s.parts.push_back({Primitive::Sphere,
                           {1.3f * std::sin(glm::radians(72.0f * static_cast<float>(i))), 5.9f,
                            1.3f * std::cos(glm::radians(72.0f * static_cast<float>(i)))},
                           {0.9f, 0.25f, 3.2f},
                           {18.0f, 72.0f * static_cast<float>(i), 0.0f},
                           frond});
    s.footprint = 1.2f;
    s.body = PropBody::Capsule;
    s.bodyCenter = {0.0f, 3.0f, 0.0f};
    s.bodySize = {0.3f, 6.0f, 0.0f};
    return s;
}

PropShape rock(Color stone) {
    PropShape s;
    s.parts = {{Primitive::Sphere, {0.0f, 0.25f, 0.0f}, {1.8f, 1.2f, 1.4f}, {0.0f, 0.0f, 8.0f}, stone},
               {Primitive::Sphere, {0.6f, 0.15f, 0.5f}, {0.9f, 0.7f, 0.8f}, {}, stone}};
    s.footprint = 1.3f;
    s.body = PropBody::Sphere;
    s.bodyCenter = {0.0f, 0.1f, 0.0f};
    // A sphere body takes its radius from x and ignores the rest. Centred at 0.1 m with radius
    // 0.75, it rises to 0.85 m and its lower part is underground.
    s.bodySize = {0.75f, 0.0f, 0.0f};
    return s;
}

PropShape bush(Color leaves) {
    PropShape s;
    s.parts = {{Primitive::Sphere, {0.0f, 0.45f, 0.0f}, {1.7f, 1.1f, 1.6f}, {}, leaves},
               {Primitive::Sphere, {0.6f, 0.35f, 0.3f}, {1.0f, 0.8f, 1.0f}, {}, leaves}};
    // No body is chosen here, so the default of `PropShape` stands.
    s.footprint = 1.2f;
    return s;
}

PropShape fence() {
    PropShape s;
    const Color wood = rgb(0.55f, 0.42f, 0.28f);
    for (float x : {-2.0f, 0.0f, 2.0f})
        s.parts.push_back({Primitive::Box, {x, 0.6f, 0.0f}, {0.15f, 1.2f, 0.15f}, {}, wood});
    // The rails are 4.2 m long and reach just past the outer posts at 2 m on either side.
    s.parts.push_back({Primitive::Box, {0.0f, 0.9f, 0.0f}, {4.2f, 0.12f, 0.08f}, {}, wood});
    s.parts.push_back({Primitive::Box, {0.0f, 0.45f, 0.0f}, {4.2f, 0.12f, 0.08f}, {}, wood});
    s.footprint = 2.2f;
    s.body = PropBody::Box;
    s.bodyCenter = {0.0f, 0.6f, 0.0f};
    // One box spans posts and rails, so the gaps between the rails are solid as well.
    s.bodySize = {4.2f, 1.2f, 0.2f};
    return s;
}

PropShape pole() {
    PropShape s;
    const Color wood = rgb(0.40f, 0.32f, 0.24f);
    s.parts = {{Primitive::Cylinder, {0.0f, 4.0f, 0.0f}, {0.25f, 8.0f, 0.25f}, {}, wood},
               {Primitive::Box, {0.0f, 7.4f, 0.0f}, {1.8f, 0.12f, 0.12f}, {}, wood}};
    s.footprint = 0.5f;
    s.body = PropBody::Capsule;
    s.bodyCenter = {0.0f, 4.0f, 0.0f};
    s.bodySize = {0.15f, 8.0f, 0.0f};
    return s;
}

// The two roof slabs lean 32 degrees in opposite directions and meet above z = 0. Door and window
// sit at z = 3.01, a little in front of the wall face at 3.0, so the surfaces do not flicker
// against each other. The footprint of 6 m covers the corners of the body, which are 5 m from the
// centre.
PropShape house(Color walls) {
    PropShape s;
    const Color roof = rgb(0.55f, 0.22f, 0.16f);
    s.parts = {{Primitive::Box, {0.0f, 1.6f, 0.0f}, {8.0f, 3.2f, 6.0f}, {}, walls},
               {Primitive::Box, {0.0f, 4.0f, -1.55f}, {8.6f, 0.25f, 3.7f}, {-32.0f, 0.0f, 0.0f}, roof},
               {Primitive::Box, {0.0f, 4.0f, 1.55f}, {8.6f, 0.25f, 3.7f}, {32.0f, 0.0f, 0.0f}, roof},
               {Primitive::Box, {0.0f, 4.0f, 0.0f}, {7.9f, 1.6f, 0.1f}, {}, walls},
               {Primitive::Box, {1.5f, 1.0f, 3.01f}, {1.0f, 2.0f, 0.05f}, {}, rgb(0.30f, 0.20f, 0.12f)},
               {Primitive::Box, {-2.0f, 1.8f, 3.01f}, {1.2f, 0.9f, 0.05f}, {}, rgb(0.55f, 0.70f, 0.80f)}};
    s.footprint = 6.0f;
    s.body = PropBody::Box;
    s.bodyCenter = {0.0f, 2.0f, 0.0f};
    s.bodySize = {8.0f, 4.0f, 6.0f};
    return s;
}

// Here the slabs tilt about z, so the ridge runs along the 14 m length. The body is a plain box
// from the ground to 6 m and leaves out the top of the roof.
PropShape barn() {
    PropShape s;
    const Color red = rgb(0.62f, 0.16f, 0.12f), roof = rgb(0.30f, 0.30f, 0.32f),
                trim = rgb(0.92f, 0.90f, 0.86f);
    s.parts = {{Primitive::Box, {0.0f, 2.5f, 0.0f}, {10.0f, 5.0f, 14.0f}, {}, red},
               {Primitive::Box, {-2.6f, 6.2f, 0.0f}, {6.0f, 0.3f, 14.6f}, {0.0f, 0.0f, 35.0f}, roof},
               {Primitive::Box, {2.6f, 6.2f, 0.0f}, {6.0f, 0.3f, 14.6f}, {0.0f, 0.0f, -35.0f}, roof},
               {Primitive::Box, {0.0f, 6.0f, 0.0f}, {0.1f, 2.4f, 13.9f}, {0.0f, 0.0f, 0.0f}, red},
               {Primitive::Box, {0.0f, 1.8f, 7.01f}, {4.0f, 3.6f, 0.05f}, {}, trim}};
    s.footprint = 8.5f;
    s.body = PropBody::Box;
    s.bodyCenter = {0.0f, 3.0f, 0.0f};
    s.bodySize = {10.0f, 6.0f, 14.0f};
    return s;
}

// The origin is the middle of the deck rather than its foot: at scale 1 the driving surface lies
// 0.25 m above the instance's position. The body is the deck slab alone, so rails and posts are
// just drawn.
PropShape bridge() {
    PropShape s;
    const Color wood = rgb(0.48f, 0.36f, 0.24f);
    s.parts = {{Primitive::Box, {0.0f, 0.0f, 0.0f}, {6.0f, 0.5f, 20.0f}, {}, wood},
               {Primitive::Box, {-2.9f, 0.8f, 0.0f}, {0.2f, 0.2f, 20.0f}, {}, wood},
               {Primitive::Box, {2.9f, 0.8f, 0.0f}, {0.2f, 0.2f, 20.0f}, {}, wood}};
    for (float z : {-9.5f, -3.0f, 3.0f, 9.5f})
        for (float x : {-2.9f, 2.9f})
            s.parts.push_back({Primitive::Box, {x, 0.4f, z}, {0.2f, 0.8f, 0.2f}, {}, wood});
    s.footprint = 0.0f;
    s.body = PropBody::Box;
    s.bodyCenter = {0.0f, 0.0f, 0.0f};
    s.bodySize = {6.0f, 0.5f, 20.0f};
    return s;
}

PropShape cactus() {
    PropShape s;
    const Color green = rgb(0.30f, 0.52f, 0.26f);
    s.parts = {{Primitive::Capsule, {0.0f, 1.5f, 0.0f}, {0.55f, 1.5f, 0.55f}, {}, green},
               {Primitive::Capsule, {0.55f, 1.7f, 0.0f}, {0.32f, 0.45f, 0.32f}, {}, green},
               {Primitive::Capsule, {-0.5f, 2.1f, 0.0f}, {0.3f, 0.4f, 0.3f}, {}, green}};
    s.footprint = 0.8f;
    // The capsule covers the stem up to 3 m; the arms are centred outside its 0.3 m radius.
    s.body = PropBody::Capsule;
    s.bodyCenter = {0.0f, 1.5f, 0.0f};
    s.bodySize = {0.3f, 3.0f, 0.0f};
    return s;
}

PropShape tyre() {
    PropShape s;
    const Color rubber = rgb(0.10f, 0.10f, 0.11f);
    s.parts = {{Primitive::Cylinder, {0.0f, 0.18f, 0.0f}, {1.0f, 0.35f, 1.0f}, {}, rubber},
               {Primitive::Cylinder, {0.0f, 0.53f, 0.0f}, {1.0f, 0.35f, 1.0f}, {}, rubber},
               {Primitive::Cylinder, {0.0f, 0.88f, 0.0f}, {1.0f, 0.35f, 1.0f}, {}, rgb(0.85f, 0.85f, 0.85f)}};
    s.footprint = 0.8f;
    s.body = PropBody::Capsule;
    s.bodyCenter = {0.0f, 0.55f, 0.0f};
    // Height 1.1 with radius 0.5 leaves a straight part of 0.1 m between the round caps, so the
    // stack of three collides almost like a ball.
    s.bodySize = {0.5f, 1.1f, 0.0f};
    return s;
}

using Table = std::array<PropShape, kPropKindCount>;

// Makes the full set of shapes for one environment; the flags affect colours, not sizes or bodies.
// Countryside and race track set none of the flags and so get identical tables.
Table tableFor(EnvironmentKind env) {
    const bool snow = env == EnvironmentKind::Snow, dry = env == EnvironmentKind::Desert,
               wet = env == EnvironmentKind::Jungle;
    const Color leaves = wet   ? rgb(0.12f, 0.36f, 0.12f)
                         : dry ? rgb(0.42f, 0.46f, 0.22f)
                               : rgb(0.20f, 0.42f, 0.16f);
    const Color needles = snow ? rgb(0.16f, 0.30f, 0.22f) : rgb(0.12f, 0.30f, 0.16f);
    const Color stone = dry    ? rgb(0.62f, 0.46f, 0.34f)
                        : snow ? rgb(0.50f, 0.52f, 0.56f)
                               : rgb(0.48f, 0.47f, 0.45f);
    const Color walls = dry ? rgb(0.86f, 0.76f, 0.60f) : rgb(0.90f, 0.87f, 0.78f);
    // The position in this list is the number of the `PropKind`, so a new kind must be inserted at
    // the matching place.
    return {tree(leaves), palm(), pine(needles), rock(stone), bush(wet ? rgb(0.14f, 0.40f, 0.12f) : leaves),
            fence(),      pole(), house(walls),  barn(),      bridge(),
            cactus(),     tyre()};
}

}  // namespace

// The tables for all five environments are built at the first call and kept, so callers may hold
// on to the reference. Their order must follow `EnvironmentKind`.
const PropShape& propShape(PropKind kind, EnvironmentKind env) {
    static const std::array<Table, 5> kTables = {
        tableFor(EnvironmentKind::Countryside), tableFor(EnvironmentKind::Jungle),
        tableFor(EnvironmentKind::RaceTrack), tableFor(EnvironmentKind::Desert),
        tableFor(EnvironmentKind::Snow)};
    // Numbers out of range are clamped to the last row, so an unknown environment gets the snow
    // table and an unknown kind the last shape.
    const auto e = std::min(static_cast<size_t>(env), kTables.size() - 1);
    const auto k = std::min(static_cast<size_t>(kind), static_cast<size_t>(kPropKindCount - 1));
    return kTables[e][k];
}

// Applied to a point, this scales first, then turns, then moves. `makeShape()` places the bodies
// in the same order, which keeps them on the drawn prop.
glm::mat4 PropInstance::matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(m, glm::vec3(scale));
}

// Looks at the ground's use at the centre and on two rings, and does not know about other props;
// `Occupied` handles those. The centre must lie on the grid, while ring points beyond the edge
// read the nearest border sample.
bool propFits(const Heightfield& f, glm::vec2 at, float footprint) {
    if (!f.contains(at.x, at.y)) return false;
    // The centre and a ring one margin past the footprint, spaced no wider than a cell.
    const float reach = footprint + 1.0f;
    // Enough points that neighbours on the outer ring are no more than a cell apart, with a
    // minimum of 8. A footprint of 1.5 m gives a reach of 2.5 m and a circumference of about 15.7
    // m, so 1 m cells need 16 points.
    const int around = std::max(8, static_cast<int>(std::ceil(2.0f * 3.1416f * reach / f.cell())));
    if (f.useAt(at.x, at.y) != GroundUse::Free) return false;
    // The half-size ring catches something narrow that passes between the centre and the outer
    // ring.
    for (float r : {0.5f * reach, reach})
        for (int k = 0; k < around; ++k) {
            const float a = 2.0f * 3.14159265f * static_cast<float>(k) / static_cast<float>(around);
            if (f.useAt(at.x + r * std::cos(a), at.y + r * std::sin(a)) != GroundUse::Free) return false;
        }
    return true;
}

namespace {

// The props placed so far, by 8 m cell, so nothing is put inside a tree, a house or a bush.
class Occupied {
  public:
    // Searches 5 by 5 cells, which covers at least 16 m in every direction, so the two radii
    // together must not exceed 16 m for an overlap to be found for certain. Circles that just
    // touch count as clear. In the stored entries z is the radius, not a coordinate.
    bool clear(glm::vec2 at, float radius) const {
        const glm::ivec2 c = cellOf(at);
        for (int dz = -2; dz <= 2; ++dz)
            for (int dx = -2; dx <= 2; ++dx) {
                auto it = cells_.find(key(c + glm::ivec2(dx, dz)));
                if (it == cells_.end()) continue;
                for (const glm::vec3& p : it->second)
                    if (glm::distance(at, glm::vec2(p.x, p.y)) < radius + p.z) return false;
            }
        return true;
    }
    void add(glm::vec2 at, float radius) { cells_[key(cellOf(at))].push_back({at.x, at.y, radius}); }

  private:
    static constexpr float kCell = 8.0f;
    // Floor keeps the cells equal in size across the origin: -1 m falls in cell -1, where a plain
    // cast would merge it into cell 0.
    static glm::ivec2 cellOf(glm::vec2 p) { return glm::ivec2(glm::floor(p / kCell)); }
    static int64_t key(glm::ivec2 c) {
        // The unsigned cast stops a negative second index from extending its sign into the upper
        // half, which holds the first index.
        return (static_cast<int64_t>(c.x) << 32) ^ static_cast<uint32_t>(c.y);
    }
    std::unordered_map<int64_t, std::vector<glm::vec3>> cells_;
};

}  // namespace

// Produces the final list, hand-placed props first and then the fields in their given order, so an
// earlier field gets the space when two overlap. The same description and ground give the same
// list.
std::vector<PropInstance> placeProps(const WorldDesc& desc, const Heightfield& f) {
    std::vector<PropInstance> out;
    Occupied taken;
    const float inner = 0.5f * f.size() - 4.0f;  // not in the edge walls
    // Hand-placed props first: they are where the designer wants them, and the scattered ones keep
    // clear of them.
    for (const PropDesc& p : desc.props) {
        const PropShape& shape = propShape(p.kind, desc.environment);
        // A bridge is exempt because it may stand over water or a road. Other props that do not
        // fit are reported and skipped, and hand-placed ones are not checked against each other.
        if (p.kind != PropKind::Bridge && !propFits(f, p.at, shape.footprint * p.scale)) {
            Log::warning("world " + desc.name + ": the " + std::string(propName(p.kind)) + " at (" +
                         std::to_string(p.at.x) + ", " + std::to_string(p.at.y) +
                         ") stands on a road, a pad or water; left out");
            continue;
        }
        // A height given in the description wins over the ground, which lets a prop such as a
        // bridge hang above it.
        const float y = p.height ? *p.height : f.heightAt(p.at.x, p.at.y);
        out.push_back({p.kind, {p.at.x, y, p.at.y}, p.yaw, p.scale, 0.0f});
        // Reserves the whole scaled footprint, whereas scattered props reserve 0.7 of theirs.
        taken.add(p.at, shape.footprint * p.scale);
    }
    for (const PropFieldDesc& field : desc.propFields) {
        const PropShape& shape = propShape(field.kind, desc.environment);
        // Each field has its own sequence, so editing one does not change the candidates of
        // another.
        noise::Sequence seq(field.seed);
        const float area = field.size.x * field.size.y;
        // Density counts props per 1000 square metres: 5 on a field of 100 by 200 m gives 100
        // candidates. This is an upper limit, since the tests below drop some, and the cap bounds
        // the work for huge fields.
        const int count = std::min(200000, static_cast<int>(std::lround(field.density * area / 1000.0f)));
        for (int i = 0; i < count; ++i) {
            // Every candidate draws the same numbers whether it is kept or not, so one prop left out
            // does not move the others.
            const float x = field.center.x + field.size.x * (seq.unit() - 0.5f);
            const float z = field.center.y + field.size.y * (seq.unit() - 0.5f);
            const float yaw = seq.range(0.0f, 360.0f);
            const float scale = seq.range(field.minScale, field.maxScale);
            const float rank = seq.unit();
            if (std::abs(x) > inner || std::abs(z) > inner) continue;
            const float radius = shape.footprint * scale;
            // The ground test uses the full radius but the test against other props 0.7 of it, so
            // scattered crowns may overlap a little: two props of radius 2 m can stand 2.8 m apart
            // instead of 4.
            if (!propFits(f, {x, z}, radius) || !taken.clear({x, z}, 0.7f * radius)) continue;
            taken.add({x, z}, 0.7f * radius);
            // Sink the base a little on slopes so it does not float on the low side.
            const float slope = 1.0f - f.normalAt(x, z).y;
            out.push_back(
                {field.kind, {x, f.heightAt(x, z) - 0.6f * slope * shape.footprint, z}, yaw, scale, rank});
        }
    }
    return out;
}

namespace {

// A compound that owns its children.
struct OwningCompound : btCompoundShape {
    OwningCompound() : btCompoundShape(true, 0) {}
    // Bullet's compound stores plain pointers and does not delete its children, so each added
    // child must be kept here for as long as the compound lives.
    std::vector<std::unique_ptr<btCollisionShape>> children;
};

}  // namespace

// Shares the list instead of copying it; null is accepted and means no props. `changed()` comes
// last, once list, environment and count agree.
void PropColliders::setProps(std::shared_ptr<const std::vector<PropInstance>> props, EnvironmentKind env) {
    props_ = std::move(props);
    env_ = env;
    solid_ = 0;
    if (props_)
        for (const PropInstance& p : *props_) solid_ += propShape(p.kind, env_).decorative() ? 0 : 1;
    changed();
}

// Builds the compound afresh from the list, one child per prop that has a body. Without a list the
// result is an empty compound, not null.
std::unique_ptr<btCollisionShape> PropColliders::makeShape(const glm::vec3& scale) const {
    auto compound = std::make_unique<OwningCompound>();
    if (!props_) return compound;
    for (const PropInstance& p : *props_) {
        const PropShape& shape = propShape(p.kind, env_);
        const float s = p.scale;
        std::unique_ptr<btCollisionShape> child;
        switch (shape.body) {
            case PropBody::Box:
                // Bullet wants half extents: a house body of 8 by 4 by 6 m becomes 4, 2 and 3.
                child = std::make_unique<btBoxShape>(toBt(0.5f * s * shape.bodySize));
                break;
            case PropBody::Capsule: {
                const float r = s * shape.bodySize.x;
                // Bullet's height is the straight part without the caps, so both radii come off: a
                // tree at scale 1 has 4.0 - 0.7 = 3.3 m. The lower limit of 0 turns a capsule
                // wider than it is tall into a sphere.
                child = std::make_unique<btCapsuleShape>(r, std::max(s * shape.bodySize.y - 2.0f * r, 0.0f));
                break;
            }
            case PropBody::Sphere:
                child = std::make_unique<btSphereShape>(s * shape.bodySize.x);
                break;
            case PropBody::None:
                // Goes on to the next prop, so the code after the switch does not see an empty
                // `child`.
                continue;
        }
        const glm::quat turn = glm::angleAxis(glm::radians(p.yaw), glm::vec3(0.0f, 1.0f, 0.0f));
        // The body's centre is scaled and turned with the prop before it is added to the position;
        // otherwise an off-centre body would drift away from a turned prop.
        const glm::vec3 at = (p.position + turn * (s * shape.bodyCenter)) * scale;
        // The raw pointer must be taken before the move below empties `child`. The shape itself
        // stays at its address, so the compound's pointer remains valid as the vector grows.
        compound->addChildShape(toBt(at, turn), child.get());
        compound->children.push_back(std::move(child));
    }
    return compound;
}

// Puts the component on a new object under `parent`, so the colliders hang in the scene as one
// object rather than one per prop.
void buildPropColliders(GameObject* parent, std::shared_ptr<const std::vector<PropInstance>> props,
                        EnvironmentKind env) {
    GameObject* g = GameObject::create("PropColliders", parent);
    g->addComponent<PropColliders>()->setProps(std::move(props), env);
}

}  // namespace br
