/*
 * Turns the JSON files in the "worlds" folder into WorldDesc values and hands them out by name.
 * Reader checks each value as parseWorld copies it, so bad content stops the parse with an error
 * tied to the node at fault. Loading is cut into steps that share one WorldsLoad and must run in
 * order: list the files, parse them one at a time, then store the result in the current Runtime.
 * Lookups go through worlds(), which runs the whole load itself when nothing is stored yet.
 */
#include "scenes/world_content.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

// Checked getters for the world format; every error names the file and the place.
class Reader {
  public:
    // The getters that return a value end on a call to this with no return after it, so n.fail
    // must leave by throwing.
    [[noreturn]] void failAt(const ContentNode& n, const std::string& expected,
                             const std::string& found) const {
        n.fail(expected, found);
    }

    float number(const ContentNode& n, float lo, float hi) const {
        const double v = n.getNumber();
        // Written as a negated "inside" test so that NaN, which fails both comparisons, is
        // rejected too. Both ends of the range are allowed.
        if (!(v >= lo && v <= hi)) {
            std::ostringstream range, found;
            range << "a number from " << lo << " to " << hi;
            found << v;
            failAt(n, range.str(), found.str());
        }
        return static_cast<float>(v);
    }
    float number(const ContentNode& n, std::string_view key, float lo, float hi) const {
        return number(n.at(key), lo, hi);
    }
    // The default is returned without a range check, so a caller may pass one outside lo to hi.
    float number(const ContentNode& n, std::string_view key, float lo, float hi, float def) const {
        return n.has(key) ? number(n.at(key), lo, hi) : def;
    }

    std::string name(const ContentNode& n, std::string_view key) const {
        ContentNode v = n.at(key);
        std::string s = v.getString();
        if (s.empty() || s.size() > 64) failAt(v, "a name of 1 to 64 characters", "\"" + s + "\"");
        return s;
    }

    SurfaceKind surface(const ContentNode& n, std::string_view key) const {
        ContentNode v = n.at(key);
        const std::string s = v.getString();
        if (auto k = surfaceByName(s)) return *k;
        failAt(v, "a surface (asphalt, dirt, gravel, grass, mud, sand, snow or ice)", "\"" + s + "\"");
    }

    PropKind prop(const ContentNode& n, std::string_view key) const {
        ContentNode v = n.at(key);
        const std::string s = v.getString();
        if (auto k = propByName(s)) return *k;
        std::string list;
        // Runs only on failure, to list the accepted names in the message. It relies on the prop
        // kinds being numbered from 0 without gaps.
        for (int i = 0; i < kPropKindCount; ++i)
            list += (i ? ", " : "") + std::string(propName(static_cast<PropKind>(i)));
        failAt(v, "a prop (" + list + ")", "\"" + s + "\"");
    }

    /// A place [x, z] within `extent` metres of the origin on both axes.
    glm::vec2 place(const ContentNode& n, float extent) const {
        // The shape is tested before the elements are read, so [1, 2, 3] is reported as "an array
        // of 3" and not silently cut to its first two numbers.
        if (!n.isArray() || n.size() != 2) failAt(n, "a place [x, z]", describe(n));
        return {number(n.at(size_t{0}), -extent, extent), number(n.at(size_t{1}), -extent, extent)};
    }

    std::vector<glm::vec2> places(const ContentNode& n, float extent, size_t least) const {
        const size_t count = n.size();
        if (count < least) failAt(n, "at least " + std::to_string(least) + " points", std::to_string(count));
        std::vector<glm::vec2> out;
        for (size_t i = 0; i < count; ++i) out.push_back(place(n.at(i), extent));
        return out;
    }

    // The length N is part of the type, so callers can index the result without checking: a
    // two-element call fails on an array of one or three.
    template <size_t N>
    std::array<float, N> numbers(const ContentNode& n, const char* what, float lo, float hi) const {
        if (!n.isArray() || n.size() != N) failAt(n, what, describe(n));
        std::array<float, N> out{};
        for (size_t i = 0; i < N; ++i) out[i] = number(n.at(i), lo, hi);
        return out;
    }

    bool flag(const ContentNode& n, std::string_view key) const { return n.getBool(key, false); }

    // Supplies the "found" half of an error message. Whatever is not an array, object or string,
    // such as a number, falls through to "a single value".
    static std::string describe(const ContentNode& n) {
        if (n.isArray()) return "an array of " + std::to_string(n.size());
        if (n.isObject()) return "an object";
        if (n.isString()) return "a string";
        return "a single value";
    }
};

// Parses each element of an optional array member.
template <class Fn>
void each(const ContentNode& root, std::string_view key, Fn fn) {
    // A missing key counts as an empty list, which makes these sections of a world optional.
    // Elements are passed on in file order, and an exception from fn ends the walk.
    if (!root.has(key)) return;
    ContentNode list = root.at(key);
    for (size_t i = 0; i < list.size(); ++i) fn(list.at(i));
}

TerrainDesc parseTerrain(const Reader& r, const ContentNode& n) {
    TerrainDesc t;
    ContentNode seed = n.at("seed");
    const int s = seed.getInt();
    // Tested while still signed, since the cast would turn -1 into 4294967295 and let it through
    // as a seed.
    if (s < 0) r.failAt(seed, "a seed from 0", std::to_string(s));
    t.seed = static_cast<uint32_t>(s);
    t.size = r.number(n, "size", 50.0f, 4000.0f);
    t.resolution = n.getIntIn("resolution", 3, 1025);
    t.amplitude = r.number(n, "amplitude", 0.0f, 500.0f);
    t.octaves = n.getIntIn("octaves", 1, 8);
    t.featureSize = r.number(n, "featureSize", 1.0f, 10000.0f);
    t.baseHeight = r.number(n, "baseHeight", -1000.0f, 1000.0f, 0.0f);
    // Passing the field as its own default keeps the value TerrainDesc starts with when the key is
    // absent.
    t.rimHeight = r.number(n, "rimHeight", 0.0f, 500.0f, t.rimHeight);
    t.ground = r.surface(n, "ground");
    return t;
}

}  // namespace

// The name comes from the caller, not from the JSON. The description is built in a local, so a
// failure part way hands nothing to the caller.
WorldDesc parseWorld(const ContentNode& root, const std::string& name) {
    const Reader r;
    WorldDesc w;
    w.name = name;
    ContentNode env = root.at("environment");
    const std::string envName = env.getString();
    if (auto e = environmentByName(envName))
        w.environment = *e;
    else
        r.failAt(env, "an environment (countryside, jungle, racetrack, desert or snow)",
                 "\"" + envName + "\"");
    w.terrain = parseTerrain(r, root.at("terrain"));
    // The terrain has to be parsed before everything below, because its size bounds each place. A
    // size of 400 allows x and z from -200 to 200.
    const float extent = 0.5f * w.terrain.size;

    if (root.has("roads") && root.at("roads").size() > WorldDesc::kMaxRoads)
        r.failAt(root.at("roads"), "at most " + std::to_string(WorldDesc::kMaxRoads) + " roads",
                 std::to_string(root.at("roads").size()) + " roads");
    // Lives outside the lambda so that it adds up over the roads of the world: the length limit is
    // on their sum, not on each one.
    float roadMetres = 0.0f;
    each(root, "roads", [&](const ContentNode& n) {
        RoadDesc road;
        road.name = r.name(n, "name");
        road.points = r.places(n.at("points"), extent, 2);
        road.width = r.number(n, "width", 1.0f, 60.0f);
        road.surface = r.surface(n, "surface");
        road.closed = r.flag(n, "closed");
        // With two points the closing stretch would only run back over the first one.
        if (road.closed && road.points.size() < 3)
            r.failAt(n.at("points"), "at least 3 points for a closed road",
                     std::to_string(road.points.size()));
        road.verge = r.number(n, "verge", 0.0f, 60.0f, road.verge);
        road.track = r.flag(n, "track");
        // Straight distances between neighbouring points. For (0, 0), (30, 0), (30, 40) this adds
        // 30 + 40 = 70, and closing the road adds another 50 for the way back to the start.
        for (size_t i = 0; i + 1 < road.points.size(); ++i)
            roadMetres += glm::distance(road.points[i], road.points[i + 1]);
        if (road.closed) roadMetres += glm::distance(road.points.back(), road.points.front());
        // Tested after each road rather than at the end, so the error points at the road that
        // takes the total over the limit.
        if (roadMetres > WorldDesc::kMaxRoadMetres) {
            std::ostringstream found;
            found << static_cast<long>(roadMetres) << " m by this road";
            r.failAt(n.at("points"),
                     "at most " + std::to_string(static_cast<int>(WorldDesc::kMaxRoadMetres)) +
                         " m of road in all",
                     found.str());
        }
        w.roads.push_back(std::move(road));
    });
    each(root, "pads", [&](const ContentNode& n) {
        PadDesc pad;
        pad.name = r.name(n, "name");
        pad.center = r.place(n.at("at"), extent);
        pad.radius = r.number(n, "radius", 1.0f, 200.0f);
        pad.surface = r.surface(n, "surface");
        // Without the key the field stays as PadDesc set it up; no height is made up here. Water
        // level and prop height are treated the same way.
        if (n.has("height")) pad.height = r.number(n, "height", -1000.0f, 1000.0f);
        w.pads.push_back(std::move(pad));
    });
    each(root, "patches", [&](const ContentNode& n) {
        PatchDesc p;
        p.center = r.place(n.at("at"), extent);
        p.radius = r.number(n, "radius", 1.0f, 500.0f);
        p.surface = r.surface(n, "surface");
        p.sink = r.number(n, "sink", 0.0f, 5.0f, 0.0f);
        w.patches.push_back(p);
    });
    each(root, "cliffs", [&](const ContentNode& n) {
        CliffDesc c;
        c.center = r.place(n.at("at"), extent);
        c.radius = r.number(n, "radius", 2.0f, 1000.0f);
        c.height = r.number(n, "height", -200.0f, 200.0f);
        w.cliffs.push_back(c);
    });
    each(root, "water", [&](const ContentNode& n) {
        WaterDesc water;
        ContentNode shape = n.at("shape");
        const std::string s = shape.getString();
        // The shape decides which keys are required: a lake needs "at" and "radius", a river
        // "points" and "width". Name and depth are needed by both.
        if (s == "lake") {
            water.shape = WaterShape::Lake;
            water.center = r.place(n.at("at"), extent);
            water.radius = r.number(n, "radius", 2.0f, 1000.0f);
        } else if (s == "river") {
            water.shape = WaterShape::River;
            water.points = r.places(n.at("points"), extent, 2);
            water.width = r.number(n, "width", 1.0f, 200.0f);
            // Gives a river a centre as well, so that the field is filled for either shape.
            // places() has already made sure of at least two points.
            water.center = water.points.front();
        } else {
            r.failAt(shape, "a water shape (lake or river)", "\"" + s + "\"");
        }
        water.name = r.name(n, "name");
        if (n.has("level")) water.level = r.number(n, "level", -1000.0f, 1000.0f);
        water.depth = r.number(n, "depth", 0.5f, 100.0f);
        w.water.push_back(std::move(water));
    });
    each(root, "propFields", [&](const ContentNode& n) {
        PropFieldDesc f;
        f.kind = r.prop(n, "prop");
        f.center = r.place(n.at("at"), extent);
        const auto size = r.numbers<2>(n.at("size"), "a size [width, depth]", 1.0f, 2.0f * extent);
        f.size = {size[0], size[1]};
        f.density = r.number(n, "density", 0.0f, 100.0f);
        ContentNode seed = n.at("seed");
        const int s = seed.getInt();
        if (s < 0) r.failAt(seed, "a seed from 0", std::to_string(s));
        f.seed = static_cast<uint32_t>(s);
        if (n.has("scale")) {
            const auto scale = r.numbers<2>(n.at("scale"), "a scale range [min, max]", 0.1f, 10.0f);
            // Each end was checked only against 0.1 to 10, so [2, 1] gets this far and is refused
            // here. Equal ends pass and give a single scale.
            if (scale[0] > scale[1])
                r.failAt(n.at("scale"), "a scale range with min <= max", Reader::describe(n.at("scale")));
            f.minScale = scale[0];
            f.maxScale = scale[1];
        }
        w.propFields.push_back(f);
    });
    each(root, "props", [&](const ContentNode& n) {
        PropDesc p;
        p.kind = r.prop(n, "prop");
        p.at = r.place(n.at("at"), extent);
        p.yaw = r.number(n, "yaw", -360.0f, 360.0f, 0.0f);
        p.scale = r.number(n, "scale", 0.1f, 10.0f, 1.0f);
        if (n.has("height")) p.height = r.number(n, "height", -1000.0f, 1000.0f);
        w.props.push_back(p);
    });
    // Kept across the markers of one parse, so a repeated name is refused within a world while two
    // worlds may use the same one.
    std::set<std::string> markerNames;
    each(root, "markers", [&](const ContentNode& n) {
        MarkerDesc m;
        m.name = r.name(n, "name");
        if (!markerNames.insert(m.name).second)
            r.failAt(n.at("name"), "a marker name not used before", "\"" + m.name + "\"");
        m.at = r.place(n.at("at"), extent);
        m.yaw = r.number(n, "yaw", -360.0f, 360.0f, 0.0f);
        m.above = r.number(n, "above", -100.0f, 1000.0f, 0.0f);
        if (n.has("box")) {
            const auto b =
                r.numbers<3>(n.at("box"), "a box size [width, height, depth]", 0.1f, 2.0f * extent);
            m.box = glm::vec3(b[0], b[1], b[2]);
        }
        w.markers.push_back(std::move(m));
    });
    return w;
}

namespace {

namespace fs = std::filesystem;

// The world files of `dir`/worlds, sorted; throws ContentError when the folder or a file cannot be read.
std::vector<fs::path> worldFiles(const std::string& dir) {
    const fs::path folder = fs::path(dir) / "worlds";
    std::error_code ec;
    std::vector<fs::path> files;
    // A folder that cannot be opened yields no entries and sets ec. The check after the loop turns
    // that into an error, so a missing folder is not mistaken for one without worlds.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".json") continue;
        // With an error code the file type queries return false instead of throwing, so a broken
        // link reaches the ContentError below.
        std::error_code kindEc;
        // A world the levels name must not vanish because its file is a directory or a broken link.
        if (!fs::is_regular_file(entry.path(), kindEc))
            throw ContentError(
                entry.path().string() + ": cannot be read (" +
                (fs::is_directory(entry.path(), kindEc) ? "it is a directory" : "it is not a regular file") +
                "); a world file must be a plain JSON file");
        files.push_back(entry.path());
    }
    if (ec) throw ContentError(folder.string() + ": cannot be read (" + ec.message() + ")");
    // Directory iteration has no defined order. Sorting fixes the parse order, and with it which
    // of several bad files is reported first.
    std::sort(files.begin(), files.end());
    return files;
}

// Progress shared by the steps of one load. The parsed worlds gather here, apart from the Runtime,
// until the last step moves them over.
struct WorldsLoad {
    std::vector<fs::path> files;
    size_t next = 0;
    WorldsContent worlds;

    void parseNext() {
        // The caller must make sure that next is below files.size(). The index moves on before
        // parsing, so a file that throws is not tried again by a later step.
        const fs::path& p = files[next++];
        const std::string file = p.string();
        const std::string name = p.stem().string();
        // The key is the file name without its extension: "worlds/hills.json" becomes "hills".
        worlds.worlds.emplace(
            name, std::make_shared<const WorldDesc>(
                      readContent(file, [&](const ContentNode& root) { return parseWorld(root, name); })));
    }
};

}  // namespace

// Three files give five steps: the listing, one for each file, and the final store. Run them once
// and in order; next is never reset, so a second run would not parse the files again.
std::vector<std::function<void()>> worldContentSteps(const std::string& dir) {
    auto load = std::make_shared<WorldsLoad>();
    // The captures are copies because the steps run after this function has returned. The shared
    // pointer keeps the load alive as long as one of the steps exists.
    std::vector<std::function<void()>> steps{[dir, load] { load->files = worldFiles(dir); }};
    // One file to a step, as many as the folder has now; the last step parses what came since.
    std::error_code ec;
    // This pass only counts. An error in opening the folder is not reported here, as the first
    // step opens it again and throws.
    for (const auto& entry : fs::directory_iterator(fs::path(dir) / "worlds", ec))
        if (entry.path().extension() == ".json")
            steps.push_back([load] {
                // The folder may hold fewer files by the time the first step lists it; a step left
                // over then does nothing.
                if (load->next < load->files.size()) load->parseNext();
            });
    steps.push_back([load] {
        while (load->next < load->files.size()) load->parseNext();
        // The stored worlds are replaced in one go, so whatever was there before stays in use
        // until this point.
        Runtime::current().local<WorldsContent>() = std::move(load->worlds);
    });
    return steps;
}

// Runs the load in a single call. An exception from a step passes to the caller and skips the
// final store, leaving the Runtime's worlds as they were.
void loadWorldContent(const std::string& dir) {
    for (const auto& step : worldContentSteps(dir)) step();
}

namespace {

// An empty set stands for "not loaded yet", so after a failed load the next call tries again. A
// ContentError is logged and ends here, and callers then get the empty set.
WorldsContent& worlds() {
    WorldsContent& w = Runtime::current().local<WorldsContent>();
    if (w.worlds.empty()) {
        try {
            loadWorldContent(contentDir());
        } catch (const ContentError& e) {
            Log::error(std::string("worlds: ") + e.what());
        }
    }
    return w;
}

}  // namespace

// Returns null for an unknown name, after logging it, so callers must test the result. The shared
// pointer keeps the description alive even if a later load replaces the stored worlds.
std::shared_ptr<const WorldDesc> worldNamed(std::string_view name) {
    WorldsContent& w = worlds();
    auto it = w.worlds.find(name);
    if (it != w.worlds.end()) return it->second;
    Log::error("worlds: there is no world \"" + std::string(name) + "\"");
    return nullptr;
}

// Returns copies of the names, which stay valid after a reload. The list is empty when the worlds
// could not be loaded.
std::vector<std::string> worldNames() {
    std::vector<std::string> out;
    for (const auto& [name, desc] : worlds().worlds) out.push_back(name);
    return out;
}

}  // namespace br
