/*
 * Turns missions.json into a MissionsContent, checking names, counts and number ranges on the way.
 * loadMissionContent stores the parsed result in the current Runtime, and missionContent hands out
 * a reference to that stored object. The code after a check uses the value without testing it
 * again, so it relies on fail() not returning.
 */
#include "scenes/mission_content.h"

#include "platform/core/runtime.h"
#include "scenes/game_content.h"

namespace br {
namespace {

// The length is counted in bytes, so a letter outside ASCII uses up more than one of the 64.
std::string name(const ContentNode& parent, std::string_view key) {
    const std::string s = parent.getString(key);
    if (s.empty() || s.size() > 64) parent.at(key).fail("a marker name of 1 to 64 characters");
    return s;
}

std::vector<std::string> names(const ContentNode& parent, std::string_view key) {
    std::vector<std::string> out;
    // The list is optional: a missing key gives an empty vector, while an empty entry inside a
    // list is an error.
    if (!parent.has(key)) return out;
    ContentNode list = parent.at(key);
    if (list.size() > 16) list.fail("at most 16 names", std::to_string(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string s = list.at(i).getString();
        if (s.empty() || s.size() > 64) list.at(i).fail("a name of 1 to 64 characters");
        out.push_back(s);
    }
    return out;
}

std::string worldName(const ContentNode& n) {
    const std::string s = n.getString();
    // Bars path separators and dots, so the name stays a bare one: "forest" passes, "forest.json"
    // and "../forest" fail.
    if (s.empty() || s.size() > 64 || s.find_first_of("/\\.") != std::string::npos)
        n.fail("the name of a world file", "\"" + s + "\"");
    return s;
}

}  // namespace

MissionsContent parseMissions(const ContentNode& root, const std::string& file) {
    MissionsContent c;
    c.freeWorld = worldName(root.at("freeWorld"));
    c.mode3World = worldName(root.at("mode3World"));
    c.mode4World = worldName(root.at("mode4World"));

    ContentNode levels = root.at("levels");
    if (levels.size() < MissionsContent::kMinLevels || levels.size() > MissionsContent::kMaxLevels)
        levels.fail("from 1 to 20 levels", std::to_string(levels.size()));
    for (size_t i = 0; i < levels.size(); ++i) {
        ContentNode l = levels.at(i);
        MissionLevel m;
        m.world = worldName(l.at("world"));
        m.objective = l.getString("objective");
        m.reward = l.getIntIn("reward", 0, 100000);
        m.time = l.getIntIn("time", 20, 3600);
        m.spawn = name(l, "spawn");
        m.character = name(l, "character");
        m.pickup = name(l, "pickup");
        m.destination = name(l, "destination");
        m.checkpoints = names(l, "checkpoints");
        m.fails = names(l, "fails");
        m.water = names(l, "water");
        // Without these keys, `chest` and `cargo` keep the defaults of MissionLevel.
        if (l.has("chest")) m.chest = name(l, "chest");
        if (l.has("cargo")) m.cargo = l.getIntIn("cargo", 0, 8);
        m.trailer = l.getBool("trailer", false);
        ContentNode lines = l.at("lines");
        if (lines.size() != 3) lines.fail("three lines of the call", std::to_string(lines.size()));
        for (size_t k = 0; k < 3; ++k) m.lines.push_back(lines.at(k).getString());
        c.levels.push_back(std::move(m));
    }
    (void)file;
    return c;
}
void loadMissionContent(const std::string& dir) {
    const std::string file = dir + "/missions.json";
    // The assignment happens only after the whole file has been parsed. References from
    // missionContent see the new content after a reload.
    Runtime::current().local<MissionsContent>() =
        readContent(file, [&](const ContentNode& root) { return parseMissions(root, file); });
}

const MissionsContent& missionContent() {
    gameContent();
    return Runtime::current().local<MissionsContent>();
}

}  // namespace br
