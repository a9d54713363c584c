#include "scenes/mission_content.h"

#include <cmath>

#include "platform/core/runtime.h"
#include "scenes/game_content.h"

namespace br {
namespace {

constexpr double kFar = 2000.0;

glm::vec2 point(const ContentNode& n) {
    if (n.size() != 2) n.fail("a point [x, z]");
    const double x = n.at(size_t{0}).getNumber(), z = n.at(size_t{1}).getNumber();
    if (std::abs(x) > kFar || std::abs(z) > kFar) n.fail("a point within 2000 m of the origin");
    return {static_cast<float>(x), static_cast<float>(z)};
}

std::vector<glm::vec2> points(const ContentNode& parent, std::string_view key) {
    std::vector<glm::vec2> out;
    if (!parent.has(key)) return out;
    ContentNode list = parent.at(key);
    for (size_t i = 0; i < list.size(); ++i) out.push_back(point(list.at(i)));
    return out;
}

std::vector<GroundBox> boxes(const ContentNode& parent, std::string_view key) {
    std::vector<GroundBox> out;
    if (!parent.has(key)) return out;
    ContentNode list = parent.at(key);
    for (size_t i = 0; i < list.size(); ++i) {
        ContentNode b = list.at(i);
        GroundBox g;
        g.center = point(b.at("at"));
        g.size = point(b.at("size"));
        if (g.size.x <= 0.5f || g.size.y <= 0.5f || g.size.x > 400.0f || g.size.y > 400.0f)
            b.at("size").fail("a size from 0.5 to 400 m on each side");
        out.push_back(g);
    }
    return out;
}

glm::vec3 colour(const ContentNode& n) {
    if (n.size() != 3) n.fail("a colour [r, g, b]");
    glm::vec3 c;
    for (int i = 0; i < 3; ++i) {
        const double v = n.at(static_cast<size_t>(i)).getNumber();
        if (v < 0.0 || v > 1.0) n.at(static_cast<size_t>(i)).fail("a colour part from 0 to 1");
        c[i] = static_cast<float>(v);
    }
    return c;
}

}  // namespace

std::vector<glm::vec2> MissionLevel::route() const {
    std::vector<glm::vec2> r{spawn};
    r.insert(r.end(), toPickup.begin(), toPickup.end());
    r.push_back(pickup);
    r.insert(r.end(), toDestination.begin(), toDestination.end());
    r.push_back(destination);
    return r;
}

const MissionWorld& MissionsContent::world(const std::string& name) const {
    for (const MissionWorld& w : worlds)
        if (w.name == name) return w;
    return worlds.front();
}

MissionsContent parseMissions(const ContentNode& root, const std::string& file) {
    MissionsContent c;
    ContentNode worlds = root.at("worlds");
    if (worlds.size() == 0) worlds.fail("at least one world");
    for (size_t i = 0; i < worlds.size(); ++i) {
        ContentNode w = worlds.at(i);
        MissionWorld m;
        m.name = w.getString("name");
        for (const MissionWorld& seen : c.worlds)
            if (seen.name == m.name) w.at("name").fail("a world name not used before", "\"" + m.name + "\"");
        m.ground = colour(w.at("ground"));
        m.sky = colour(w.at("sky"));
        m.road = colour(w.at("road"));
        m.props = w.getIntIn("props", 0, 2000);
        m.rocks = w.getBool("rocks", false);
        m.freeSpawn = point(w.at("freeSpawn"));
        m.file = w.getString("file", "");
        c.worlds.push_back(m);
    }
    auto worldName = [&](const ContentNode& n) {
        const std::string s = n.getString();
        for (const MissionWorld& w : c.worlds)
            if (w.name == s) return s;
        n.fail("the name of a world in /worlds", "\"" + s + "\"");
    };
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
        m.spawn = point(l.at("spawn"));
        m.character = point(l.at("character"));
        m.pickup = point(l.at("pickup"));
        m.destination = point(l.at("destination"));
        m.toPickup = points(l, "toPickup");
        m.toDestination = points(l, "toDestination");
        m.checkpoints = points(l, "checkpoints");
        m.fails = boxes(l, "fails");
        m.water = boxes(l, "water");
        if (l.has("chest")) {
            m.hasChest = true;
            m.chest = point(l.at("chest"));
        }
        if (l.has("cargo")) m.cargo = l.getIntIn("cargo", 0, 8);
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
    Runtime::current().local<MissionsContent>() =
        readContent(file, [&](const ContentNode& root) { return parseMissions(root, file); });
}

const MissionsContent& missionContent() {
    gameContent();
    return Runtime::current().local<MissionsContent>();
}

}  // namespace br
