// The world files: every shipped world loads with the markers levels use, and a malformed file is refused
// naming the file, the place and what was expected.
#include "scenes/world_content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/world/props.h"
#include "platform/world/spline.h"
#include "platform/world/terrain_builder.h"
#include "support/temp_dir.h"

namespace br {
namespace {

// A small valid world; cases break one member of it.
nlohmann::json validWorld() {
    // The cases reach into this document by position, so the order of its entries matters: marker
    // 1 has a box and marker 0 has none, and the pond gives no level. The size of 200 puts
    // coordinates between -100 and 100.
    return nlohmann::json::parse(R"({
      "environment": "countryside",
      "terrain": {"seed": 3, "size": 200, "resolution": 65, "amplitude": 8, "octaves": 3, "featureSize": 80,
                  "ground": "grass"},
      "roads": [{"name": "road", "points": [[0, -80], [0, 80]], "width": 8, "surface": "asphalt"}],
      "pads": [{"name": "pad", "at": [20, 20], "radius": 8, "surface": "dirt"}],
      "water": [{"name": "pond", "shape": "lake", "at": [-50, 40], "radius": 12, "depth": 2}],
      "propFields": [{"prop": "tree", "at": [0, 0], "size": [180, 180], "density": 1, "seed": 4}],
      "markers": [{"name": "spawn", "at": [0, -70]}, {"name": "fail 1", "at": [-50, 40], "box": [20, 4, 20]}]
    })");
}

// Goes through text rather than handing the parsed document over, so a case takes the same reader
// a file would. The path given here is what error messages must name, while the world's name
// "test" is passed separately because the document holds none.
WorldDesc parse(const nlohmann::json& doc) {
    return readContentText(doc.dump(), "content/worlds/test.json",
                           [](const ContentNode& root) { return parseWorld(root, "test"); });
}

// Gives the refusal's message, or an empty string when the document is accepted. An accepted
// document then fails the caller's searches, since no expected text is found in an empty string.
// Exceptions of another type pass through and fail the test.
std::string errorOf(const nlohmann::json& doc) {
    try {
        parse(doc);
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

TEST(WorldContent, AValidWorldParses) {
    const nlohmann::json doc = validWorld();
    const WorldDesc w = parse(doc);
    EXPECT_EQ(w.name, "test");
    EXPECT_EQ(w.environment, EnvironmentKind::Countryside);
    EXPECT_EQ(w.terrain.resolution, 65);
    ASSERT_EQ(w.roads.size(), 1u);
    EXPECT_EQ(w.roads[0].points.size(), 2u);
    EXPECT_EQ(w.roads[0].surface, SurfaceKind::Asphalt);
    ASSERT_EQ(w.markers.size(), 2u);
    EXPECT_FALSE(w.markers[0].box.has_value());
    ASSERT_TRUE(w.markers[1].box.has_value());
    EXPECT_FLOAT_EQ(w.markers[1].box->x, 20.0f);
    // A level left out of the file stays unset instead of becoming 0, so later code can tell the
    // two apart.
    EXPECT_FALSE(w.water[0].level.has_value());
}

TEST(WorldContent, AMalformedWorldIsRefusedNamingTheFileAndThePlace) {
    struct Case {
        const char* name;
        const char* pointer;   // where to change the valid world
        nlohmann::json value;  // null with `erase`: remove the member
        bool erase;
        const char* message;
    };
    using J = nlohmann::json;
    // More roads, or more metres of road, than a world's ground is built from in good time.
    J manyRoads = J::array();
    // The `<=` makes one road more than the limit: with a limit of 100 the list holds 101, the
    // count the message must report.
    for (size_t i = 0; i <= WorldDesc::kMaxRoads; ++i) manyRoads.push_back(validWorld()["roads"][0]);
    J longRoad = J::array();
    // Zigzags between the corners of a 180 m square, inside the world's bounds so that the length
    // is what gets refused. The 260 points make 259 legs: 130 straight ones of 180 m and 129
    // diagonals of about 254.56 m, together about 56238 m.
    for (int i = 0; i < 260; ++i) longRoad.push_back(J::array({i % 2 ? 90 : -90, (i % 4) < 2 ? 90 : -90}));
    const Case cases[] = {
        {"TooManyRoads", "/roads", manyRoads, false, "/roads: expected at most 100 roads, found 101 roads"},
        {"TooMuchRoad", "/roads/0/points", longRoad, false,
         "/roads/0/points: expected at most 40000 m of road in all, found 56238 m by this road"},
        {"MissingTerrain", "/terrain", nullptr, true, "test.json: /: expected a member \"terrain\""},
        {"MissingSeed", "/terrain/seed", nullptr, true, "/terrain: expected a member \"seed\""},
        {"SizeAsText", "/terrain/size", "big", false, "/terrain/size: expected a number, found a string"},
        {"ResolutionTooSmall", "/terrain/resolution", 2, false,
         "/terrain/resolution: expected an integer from 3 to 1025, found 2"},
        {"RoadWithOnePoint", "/roads/0/points", J::parse("[[0, 0]]"), false,
         "/roads/0/points: expected at least 2 points, found 1"},
        {"PointOffTheWorld", "/roads/0/points/1", J::parse("[0, 900]"), false,
         "/roads/0/points/1/1: expected a number from -100 to 100, found 900"},
        {"PointOfThreeNumbers", "/pads/0/at", J::parse("[1, 2, 3]"), false,
         "/pads/0/at: expected a place [x, z], found an array of 3"},
        {"UnknownSurface", "/roads/0/surface", "lava", false,
         "/roads/0/surface: expected a surface (asphalt, dirt, gravel, grass, mud, sand, snow or ice), found "
         "\"lava\""},
        {"UnknownEnvironment", "/environment", "moon", false,
         "/environment: expected an environment (countryside, jungle, racetrack, desert or snow), found "
         "\"moon\""},
        {"UnknownProp", "/propFields/0/prop", "castle", false, "/propFields/0/prop: expected a prop (tree,"},
        {"UnknownWaterShape", "/water/0/shape", "sea", false,
         "/water/0/shape: expected a water shape (lake or river), found \"sea\""},
        {"UnknownMember", "/roads/0/widht", 5, false,
         "/roads/0/widht: unknown field; did you mean \"width\"?"},
        {"RepeatedMarker", "/markers/1/name", "spawn", false,
         "/markers/1/name: expected a marker name not used before, found \"spawn\""},
        {"EmptyMarkerName", "/markers/0/name", "", false,
         "/markers/0/name: expected a name of 1 to 64 characters, found \"\""},
        {"BoxOfTwo", "/markers/1/box", J::parse("[1, 2]"), false,
         "/markers/1/box: expected a box size [width, height, depth], found an array of 2"},
        {"RoadsNotAList", "/roads", J::object(), false, "/roads: expected an array, found an object"},
        {"ClosedRoadOfTwo", "/roads/0/closed", true, false,
         "/roads/0/points: expected at least 3 points for a closed road, found 2"},
    };
    // Each case starts from a new valid world, so one case's damage can't cause the next one's
    // error.
    for (const Case& c : cases) {
        nlohmann::json doc = validWorld();
        const nlohmann::json::json_pointer p(c.pointer);
        // Erasing needs the parent object and the member's key. Assigning through the pointer also
        // creates a member that is not there yet, which is how "widht" and "closed" get into the
        // road.
        if (c.erase)
            doc[p.parent_pointer()].erase(p.back());
        else
            doc[p] = c.value;
        const std::string err = errorOf(doc);
        EXPECT_NE(err.find("content/worlds/test.json"), std::string::npos) << c.name << ": " << err;
        // Looks for a part of the message, so a case may give just its beginning, as UnknownProp
        // does with its long list of props. The case's name is printed because the loop goes on
        // after a failure.
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": got " << err;
    }
}

TEST(WorldContent, EveryShippedWorldLoadsWithASpawnAndRoomToDrive) {
    // The loaded worlds are kept in the runtime, so it has to exist before the load, and a new one
    // per test starts with no worlds.
    Runtime rt;
    loadWorldContent(contentDir());
    const std::vector<std::string> names = worldNames();
    for (const char* expected : {"countryside", "jungle", "racetrack", "desert", "snow"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& n : names) {
        auto w = worldNamed(n);
        ASSERT_NE(w, nullptr) << n;
        bool spawn = false;
        // Gathers over all markers with `|=`; a plain assignment would leave just the last
        // marker's answer.
        for (const MarkerDesc& m : w->markers) spawn |= m.name == "spawn";
        EXPECT_TRUE(spawn) << n;
        EXPECT_GE(w->terrain.size, 300.0f) << n;
        EXPECT_FALSE(w->roads.empty()) << n;
        EXPECT_FALSE(w->water.empty()) << n;
    }
}

TEST(WorldContent, EveryShippedWorldKeepsItsPropsOffTheWayAndItsSpawnOnLevelDryGround) {
    Runtime rt;
    // Has to be listening before the worlds are loaded and their props placed, because the check
    // at the end of the test reads the warnings logged on the way.
    LogCapture log;
    loadWorldContent(contentDir());
    for (const std::string& n : worldNames()) {
        const WorldDesc& w = *worldNamed(n);
        const TerrainBuild t = buildTerrain(w);
        const std::vector<PropInstance> props = placeProps(w, *t.field);
        // Also keeps the loop below from passing merely because there were no props to look at.
        EXPECT_GT(props.size(), 100u) << n;
        for (const PropInstance& p : props) {
            // Bridges are exempt from the road, pad and water checks alike.
            if (p.kind == PropKind::Bridge) continue;
            // The ground is addressed in two dimensions, so `at.y` holds the world's z from here
            // on.
            const glm::vec2 at{p.position.x, p.position.z};
            // Road lines and road descriptions share an index. The distance is taken from the
            // centre line to the prop's position, not its outline: on a road 8 m wide the position
            // must lie more than 4 m from the line.
            for (size_t i = 0; i < w.roads.size(); ++i)
                EXPECT_GT(distanceToPolyline(t.roadLines[i], at), 0.5f * w.roads[i].width)
                    << n << ": a " << propName(p.kind) << " on " << w.roads[i].name;
            for (const PadDesc& pad : w.pads)
                EXPECT_GT(glm::distance(at, pad.center), pad.radius) << n << ": on " << pad.name;
            EXPECT_NE(t.field->useAt(at.x, at.y), GroundUse::Water) << n;
        }
        for (const MarkerDesc& m : w.markers) {
            if (m.name != "spawn" && !m.name.starts_with("checkpoint")) continue;
            EXPECT_NE(t.field->useAt(m.at.x, m.at.y), GroundUse::Water) << n << ": " << m.name << " in water";
            // The spawn is level; checkpoints lie on roads and tracks, which may climb.
            const float steepest = m.name == "spawn" ? 5.0f : 20.0f;
            // The y of a unit normal is the cosine of the slope, so a larger value means flatter
            // ground: above about 0.996 for 5 degrees and about 0.940 for 20.
            EXPECT_GT(t.field->normalAt(m.at.x, m.at.y).y, std::cos(glm::radians(steepest)))
                << n << ": " << m.name;
        }
    }
    EXPECT_FALSE(log.contains(LogLevel::Warning, "left out")) << "a hand-placed prop stands in the way";
}

TEST(WorldContent, InPartsTheWorldsAreTakenOnlyByTheLastPartWithAFileThatCameMeanwhile) {
    Runtime rt;
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("worlds"));
    const std::filesystem::path shipped = std::filesystem::path(contentDir()) / "worlds";
    for (const char* w : {"countryside", "snow"})
        std::filesystem::copy_file(shipped / (std::string(w) + ".json"),
                                   dir.file("worlds/" + std::string(w) + ".json"));
    std::vector<std::function<void()>> steps = worldContentSteps(dir.path());
    ASSERT_EQ(steps.size(), 4u);  // the listing, a file each, the taking
    // Arrives after the parts were counted but before the first one runs. The number of parts
    // stays at four, yet this world must be among those taken.
    std::filesystem::copy_file(shipped / "desert.json", dir.file("worlds/desert.json"));
    const WorldsContent& taken = rt.local<WorldsContent>();
    // Stops short of the last part. After each earlier one the runtime's worlds must still be
    // empty, so a load broken off midway leaves no partial set behind.
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        steps[i]();
        EXPECT_TRUE(taken.worlds.empty()) << "after part " << i;
    }
    steps.back()();
    // The latecomer stands between the other two: the names are expected in alphabetical order,
    // not in order of arrival.
    EXPECT_EQ(worldNames(), (std::vector<std::string>{"countryside", "desert", "snow"}));
}

TEST(WorldContent, AMalformedFileStopsTheLoadAndKeepsWhatWasLoaded) {
    Runtime rt;
    loadWorldContent(contentDir());
    const size_t before = worldNames().size();
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("worlds"));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load reads it.
    std::ofstream(dir.file("worlds/bad.json")) << R"({"environment": "countryside"})";
    try {
        loadWorldContent(dir.path());
        // Reached if the load throws nothing. It records a failure without throwing, so the checks
        // after the handler still run.
        ADD_FAILURE() << "a world without terrain loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("worlds/bad.json: /: expected a member \"terrain\""),
                  std::string::npos)
            << e.what();
    }
    // The earlier worlds must survive the refused load, neither cleared nor added to.
    EXPECT_EQ(worldNames().size(), before);
    LogCapture log;
    // An unknown name is answered with null and an error in the log, not with an exception as a
    // malformed file is.
    EXPECT_EQ(worldNamed("atlantis"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "there is no world \"atlantis\""));
}

}  // namespace
}  // namespace br
