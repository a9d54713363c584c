#pragma once
// A world in a scene: terrain, water, props, sky and sun built from a WorldDesc, and the named markers
// that levels are placed by.
//
//   GameObject* root = buildWorld(description);             // in a scene builder; objects go into that scene
//   World* w = World::current();                     // later, from any component
//   const Marker* spawn = w->marker("spawn");        // null when the world has none of that name
//   car->transform().setPosition(spawn->position);   // on the ground at the marker
//   car->transform().setRotation(spawn->rotation);   // facing along the marker's heading (+Z at yaw 0)
//   for (const Marker* c : w->numbered("checkpoint")) ...   // "checkpoint 1", "checkpoint 2", ...
//   w->heightAt(x, z); w->normalAt(x, z); w->surfaceAt(x, z);
//   w->water()[0]->entered.add(this, &MyLevel::splash);   // a body came into the first water
//
// Every marker also stands in the scene as an object named after it under "World/Markers", so tests and
// the automation driver find them by name. Each bridge adds a marker named after it ("main road bridge",
// "main road bridge 2" for that road's second) on its road 15 m before it, facing it, unless the world
// file names a marker so.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/surface.h"
#include "platform/world/heightfield.h"
#include "platform/world/props.h"
#include "platform/world/terrain_builder.h"
#include "platform/world/water.h"
#include "platform/world/world_desc.h"

namespace br {

class GameObject;

/// A named place of a world, resolved onto its ground.
struct Marker {
    std::string name;
    /// World position: on the ground at the marker's (x, z), plus its height above the ground.
    glm::vec3 position{0.0f};
    /// Heading in degrees about +Y (0 faces +Z) and the same as a rotation.
    float yaw = 0.0f;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Full edge lengths of a box marker (centred on `position`, turned by `yaw`); absent for a point.
    std::optional<glm::vec3> box;
    /// True when `point` lies inside the box (always false for a point marker).
    bool contains(const glm::vec3& point) const;
};

class World : public Component {
  public:
    /// The first active world in the loaded scenes, or null.
    static World* current();

    const WorldDesc& desc() const { return *desc_; }
    const Heightfield& terrain() const { return *build_.field; }
    std::shared_ptr<const Heightfield> terrainShared() const { return build_.field; }

    /// The marker named exactly `name` ("spawn", "checkpoint 3"), or null.
    const Marker* marker(std::string_view name) const;
    /// "<prefix> 1", "<prefix> 2", ... in order, up to the first number missing.
    std::vector<const Marker*> numbered(std::string_view prefix) const;
    const std::vector<Marker>& markers() const { return markers_; }

    /// Ground height (metres), upward normal and painted surface at a world (x, z).
    float heightAt(float x, float z) const { return build_.field->heightAt(x, z); }
    glm::vec3 normalAt(float x, float z) const { return build_.field->normalAt(x, z); }
    SurfaceKind surfaceAt(float x, float z) const { return build_.field->surfaceAt(x, z); }

    /// Centre lines of the description's roads, in its order, as points about 1 m apart.
    const std::vector<std::vector<glm::vec2>>& roadLines() const { return build_.roadLines; }
    /// Where roads cross water, in road order; each stands in the scene under "World/Bridges", named as
    /// its marker is.
    const std::vector<BridgeSpan>& bridges() const { return build_.bridges; }
    /// Every prop placed, solid and decorative.
    const std::vector<PropInstance>& props() const { return *props_; }
    /// The water volumes, in the description's order (objects named after the water under World/Water).
    std::vector<WaterVolume*> water() const;

  private:
    friend GameObject* buildWorld(std::shared_ptr<const WorldDesc> desc);
    std::shared_ptr<const WorldDesc> desc_;
    TerrainBuild build_;
    std::vector<Marker> markers_;
    std::shared_ptr<const std::vector<PropInstance>> props_;
    std::vector<Handle<WaterVolume>> water_;
};

/// Builds the world into the scene being built and returns its root object ("World"). The description is
/// shared, not copied; a null description builds nothing and returns null.
GameObject* buildWorld(std::shared_ptr<const WorldDesc> desc);

}  // namespace br
