/*
 * Turns the marker names of a level into positions, a route and headings, and reports names that
 * cannot be found. The spawn is settled first because a missing pick-up or destination is placed
 * from it; the route then joins the three, and the facing of the truck and the checkpoints is read
 * off that route. Worlds are reached only through a lookup function, so the same resolver serves a
 * built world and a plain description. The content check uses the latter and keeps just the
 * problem lines.
 */
#include "scenes/mission_places.h"

#include <algorithm>
#include <cmath>

#include "missions/road_route.h"
#include "platform/world/world_desc.h"
#include "scenes/world_content.h"

namespace br {
namespace {

glm::vec2 flat(const Marker& m) { return {m.position.x, m.position.z}; }

Marker pointAt(std::string name, glm::vec2 at) {
    Marker m;
    m.name = std::move(name);
    m.position = {at.x, 0.0f, at.y};
    return m;
}

// Yaw 0 faces +Z, so the sine goes to x and the cosine to z: from (0, 0) at yaw 90, 60 metres
// ahead is (60, 0).
glm::vec2 ahead(const Marker& m, float metres) {
    const float r = glm::radians(m.yaw);
    return flat(m) + metres * glm::vec2(std::sin(r), std::cos(r));
}

// The inverse of the direction used in ahead(): atan2 takes x first, so +Z gives 0 and +X gives
// 90. Points within a millimetre of each other have no usable direction and give 0.
float headingOf(glm::vec2 from, glm::vec2 to) {
    const glm::vec2 d = to - from;
    return glm::length(d) > 1e-3f ? glm::degrees(std::atan2(d.x, d.y)) : 0.0f;
}

}  // namespace

float LevelPlaces::headingAt(glm::vec2 p) const {
    if (route.size() < 2) return spawn.yaw;
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t i = 0; i < route.size(); ++i)
        if (const float d = glm::distance(route[i], p); d < bestD) bestD = d, best = i;
    // From this point to the next one a few metres on (or from the one before at the end).
    size_t next = best + 1;
    while (next + 1 < route.size() && glm::distance(route[next], route[best]) < 4.0f) ++next;
    // Reached only when the nearest point is the last one. The route has at least two points here,
    // so best - 1 is valid. Otherwise next has stopped at the first point 4 m away or at the
    // route's end: with points 1 m apart on a straight, best 10 looks towards 14.
    if (next >= route.size()) return headingOf(route[best - 1], route[best]);
    return headingOf(route[best], route[next]);
}

LevelPlaces resolvePlaces(const MissionLevel& level, const MarkerLookup& lookup,
                          const std::vector<std::vector<glm::vec2>>& roads) {
    LevelPlaces p;
    auto missing = [&](const std::string& name, const char* what, const char* instead) {
        p.problems.push_back("no marker \"" + name + "\" for the " + what + " in world \"" + level.world +
                             "\"; " + instead);
    };
    if (auto m = lookup(level.spawn)) {
        p.spawn = *m;
    } else {
        missing(level.spawn, "spawn", "starting at the world's spawn");
        p.spawn = lookup("spawn").value_or(pointAt("spawn", glm::vec2(0.0f)));
    }
    if (auto m = lookup(level.pickup)) {
        p.pickup = *m;
    } else {
        missing(level.pickup, "pick-up", "it stands 60 m ahead of the spawn");
        // Uses the yaw of the spawn marker itself, which is replaced by the heading of the way
        // further down; the fallback places must be set before that.
        p.pickup = pointAt(level.pickup, ahead(p.spawn, 60.0f));
    }
    if (auto m = lookup(level.destination)) {
        p.destination = *m;
    } else {
        missing(level.destination, "destination", "it stands 120 m ahead of the spawn");
        p.destination = pointAt(level.destination, ahead(p.spawn, 120.0f));
    }
    p.route = roadRoute(roads, flat(p.spawn), flat(p.pickup));
    // Taken before the second leg is added, while the pick-up is still the last point. A first leg
    // of 5 points gives index 4.
    p.pickupIndex = p.route.size() - 1;
    const std::vector<glm::vec2> on = roadRoute(roads, flat(p.pickup), flat(p.destination));
    // The second leg begins at the pick-up, which the first leg already ends with, so its first
    // point is dropped to avoid a double.
    p.route.insert(p.route.end(), on.begin() + 1, on.end());
    // The truck faces along the way; the character stands at its left, a little behind.
    p.spawn.yaw = p.headingAt(flat(p.spawn));
    if (auto m = lookup(level.character)) {
        p.character = *m;
    } else {
        missing(level.character, "character", "the character starts beside the truck");
        const float r = glm::radians(p.spawn.yaw);
        // At yaw 0, fwd is (0, 1) and left is (1, 0), which puts the character 5 m towards +X and
        // 1 m back.
        const glm::vec2 fwd{std::sin(r), std::cos(r)}, left{fwd.y, -fwd.x};
        p.character = pointAt(level.character, flat(p.spawn) + 5.0f * left - 1.0f * fwd);
    }
    for (const std::string& name : level.checkpoints) {
        if (auto m = lookup(name)) {
            // The marker's own yaw is discarded. Only the copy returned by the lookup changes, not
            // the world's marker.
            m->yaw = p.headingAt(flat(*m));
            p.checkpoints.push_back(*m);
        } else {
            missing(name, "checkpoint", "left out");
        }
    }
    for (const std::string& name : level.fails) {
        if (auto m = lookup(name)) {
            if (!m->box) {
                p.problems.push_back("fail zone \"" + name + "\" in world \"" + level.world +
                                     "\" is a point, not a box; it gets a 10 x 4 x 10 m box");
                m->box = glm::vec3(10.0f, 4.0f, 10.0f);
            }
            p.fails.push_back(*m);
        } else {
            missing(name, "fail zone", "left out");
        }
    }
    if (!level.chest.empty()) {
        if (auto m = lookup(level.chest))
            p.chest = *m;
        else
            missing(level.chest, "chest", "left out");
    }
    return p;
}

// The lookup holds a reference, so the world must outlive it.
MarkerLookup markersOf(const World& world) {
    return [&world](std::string_view name) -> std::optional<Marker> {
        if (const Marker* m = world.marker(name)) return *m;
        return std::nullopt;
    };
}

// Also holds a reference to its source. With duplicate names the first marker in the list wins.
MarkerLookup markersOf(const WorldDesc& desc) {
    return [&desc](std::string_view name) -> std::optional<Marker> {
        for (const MarkerDesc& d : desc.markers)
            if (d.name == name) {
                Marker m = pointAt(d.name, d.at);
                m.yaw = d.yaw;
                m.box = d.box;
                return m;
            }
        return std::nullopt;
    };
}

std::vector<std::string> missionWorldProblems(const MissionsContent& content) {
    std::vector<std::string> out;
    auto worldExists = [&](const std::string& name, const std::string& who) {
        if (worldNamed(name)) return true;
        out.push_back(who + ": no world \"" + name + "\"");
        return false;
    };
    worldExists(content.freeWorld, "free driving");
    worldExists(content.mode3World, "mode 3");
    worldExists(content.mode4World, "mode 4");
    for (size_t i = 0; i < content.levels.size(); ++i) {
        const MissionLevel& level = content.levels[i];
        const std::string who = "level " + std::to_string(i + 1);
        if (!worldExists(level.world, who)) continue;
        // Holding the pointer keeps the description alive while the lookup refers to it.
        const std::shared_ptr<const WorldDesc> desc = worldNamed(level.world);
        // No roads are needed: the problem lines depend on the lookup alone, not on the route.
        for (const std::string& line : resolvePlaces(level, markersOf(*desc), {}).problems)
            out.push_back(who + ": " + line);
        for (const std::string& water : level.water)
            if (std::none_of(desc->water.begin(), desc->water.end(),
                             [&](const WaterDesc& w) { return w.name == water; }))
                out.push_back(who + ": no water \"" + water + "\" in world \"" + level.world + "\"");
    }
    return out;
}

}  // namespace br
