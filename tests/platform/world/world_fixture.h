#pragma once
// A small world for the terrain, water and prop tests: rolling hills 200 m across with a straight road, a
// bent track, a pad, a mud patch, a lake and markers, built in a scene of a fresh runtime; and flat ground.

#include "platform/world/world.h"
#include "platform/world/world_desc.h"
#include "support/world.h"

namespace br::test {

inline WorldDesc smallWorldDesc(uint32_t seed = 42) {
    WorldDesc w;
    w.name = "small";
    w.environment = EnvironmentKind::Countryside;
    w.terrain.seed = seed;
    w.terrain.size = 200.0f;
    w.terrain.resolution = 101;
    w.terrain.amplitude = 10.0f;
    w.terrain.featureSize = 60.0f;
    w.terrain.rimHeight = 15.0f;
    RoadDesc road;
    road.name = "straight";
    road.points = {{-20.0f, -70.0f}, {-20.0f, 70.0f}};
    road.width = 8.0f;
    road.surface = SurfaceKind::Asphalt;
    w.roads.push_back(road);
    RoadDesc track;
    track.name = "bend";
    track.points = {{-20.0f, 0.0f}, {20.0f, 20.0f}, {40.0f, 60.0f}};
    track.width = 5.0f;
    track.surface = SurfaceKind::Dirt;
    track.track = true;
    w.roads.push_back(track);
    w.pads.push_back({"pad", {40.0f, -40.0f}, 10.0f, SurfaceKind::Gravel, std::nullopt});
    w.patches.push_back({{10.0f, -50.0f}, 6.0f, SurfaceKind::Mud, 0.2f});
    WaterDesc lake;
    lake.name = "lake";
    lake.center = {45.0f, 30.0f};
    lake.radius = 14.0f;
    lake.depth = 3.0f;
    w.water.push_back(lake);
    w.markers.push_back({"spawn", {-20.0f, -60.0f}, 0.0f, 0.0f, std::nullopt});
    w.markers.push_back({"checkpoint 1", {-20.0f, 0.0f}, 0.0f, 90.0f, glm::vec3(10.0f, 4.0f, 2.0f)});
    w.markers.push_back({"checkpoint 2", {40.0f, 60.0f}, 1.5f, 0.0f, std::nullopt});
    w.markers.push_back({"checkpoint 4", {0.0f, 0.0f}, 0.0f, 0.0f, std::nullopt});
    return w;
}

/// Flat ground at height 0 without a rim, `size` metres across with `resolution` samples an edge.
inline WorldDesc flatWorldDesc(const char* name, float size, int resolution) {
    WorldDesc w;
    w.name = name;
    w.terrain.size = size;
    w.terrain.resolution = resolution;
    w.terrain.amplitude = 0.0f;
    w.terrain.rimHeight = 0.0f;
    return w;
}

}  // namespace br::test
