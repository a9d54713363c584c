#pragma once
// The world files (content/worlds/NAME.json), parsed at start-up into WorldSpecs that scene builders hand
// to buildWorld(). A malformed file stops start-up with the file, the place and what was expected.
//
// A world file (lengths in metres, angles in degrees, places as [x, z]):
//   { "environment": "countryside" | "jungle" | "racetrack" | "desert" | "snow",
//     "terrain": { "seed", "size", "resolution", "amplitude", "octaves", "featureSize",
//                  "baseHeight"?, "rimHeight"?, "ground" },
//     "roads":   [ { "name", "points": [[x, z], ...], "width", "surface", "closed"?, "verge"?, "track"? } ],
//     "pads":    [ { "name", "at", "radius", "surface", "height"? } ],
//     "patches": [ { "at", "radius", "surface", "sink"? } ],
//     "cliffs":  [ { "at", "radius", "height" } ],
//     "water":   [ { "name", "shape": "lake", "at", "radius", "level"?, "depth" }
//                | { "name", "shape": "river", "points", "width", "level"?, "depth" } ],
//     "propFields": [ { "prop", "at", "size": [w, d], "density", "seed", "scale"?: [min, max] } ],
//     "props":   [ { "prop", "at", "yaw"?, "scale"?, "height"? } ],
//     "markers": [ { "name", "at", "yaw"?, "above"?, "box"?: [w, h, d] } ] }
// Members marked ? may be left out; any other member is an error.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/world/world_desc.h"
#include "scenes/content.h"

namespace br {

/// Parses one world (run it through readContent, which also refuses members it did not read); `name`
/// becomes the description's name. Throws ContentError.
WorldDesc parseWorld(const ContentNode& root, const std::string& name);

/// Every world of `dir`/worlds, by name (the file name without ".json").
struct WorldsContent {
    std::map<std::string, std::shared_ptr<const WorldDesc>, std::less<>> worlds;
};

/// Parses every `dir`/worlds/*.json into Runtime::local<WorldsContent>(); throws ContentError on the first
/// malformed file and leaves what was loaded as it was.
void loadWorldContent(const std::string& dir);

/// loadWorldContent in parts, to be run in order: the folder's listing, then one world file each,
/// then the last takes them all. A part throws ContentError as loadWorldContent does.
std::vector<std::function<void()>> worldContentSteps(const std::string& dir);

/// The world named `name` ("countryside"), or null (with an error line) when there is none. When
/// start-up did not load the content (tests), the worlds are loaded from contentDir() now.
std::shared_ptr<const WorldDesc> worldNamed(std::string_view name);

/// Names of the loaded worlds, sorted.
std::vector<std::string> worldNames();

}  // namespace br
