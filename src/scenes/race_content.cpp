/*
 * Reads the race levels from JSON, checks them and keeps them in the current Runtime. The first
 * call of raceContent loads them through loadRaceContent, parseRaceLevels, parseMode and
 * parseLevel; later calls return the stored object. Bad data ends the parse with a ContentError,
 * which raceContent answers with built-in levels. raceLevelsOf picks one mode's list out of the
 * content it is given.
 */
#include "scenes/race_content.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "progress/keys.h"

namespace br {
namespace {

// Kept beside the content because a default RaceLevelsContent, with its empty lists, cannot itself
// tell whether a load has taken place.
struct Loaded {
    bool loaded = false;
};

glm::vec2 point(const ContentNode& n) {
    if (!n.isArray() || n.size() != 2) n.fail("a point [x, z]");
    glm::vec2 p{static_cast<float>(n.at(size_t{0}).getNumber()),
                static_cast<float>(n.at(size_t{1}).getNumber())};
    const float lim = RaceLevelsContent::kMaxCoordinate;
    // p.y holds the z of the pair. The limit applies to each axis on its own, so [2000, -2000]
    // passes.
    if (std::abs(p.x) > lim || std::abs(p.y) > lim)
        n.fail("coordinates within " + std::to_string(static_cast<int>(lim)) + " m", "a point further out");
    return p;
}

void parseOpponents(const ContentNode& l, RaceLevelEntry& e) {
    ContentNode opp = l.at("opponents");
    if (!opp.isArray() || opp.size() > RaceLevelsContent::kMaxOpponents)
        opp.fail("a list of at most " + std::to_string(RaceLevelsContent::kMaxOpponents) + " skills");
    for (size_t i = 0; i < opp.size(); ++i) {
        const double skill = opp.at(i).getNumber();
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well.
        if (!(skill >= 0.0 && skill <= 1.0)) opp.at(i).fail("a skill from 0 to 1", std::to_string(skill));
        e.opponents.push_back(static_cast<float>(skill));
    }
}

RaceLevelEntry parseLevel(const ContentNode& l) {
    RaceLevelEntry e;
    e.name = l.getString("name");
    e.coinReward = l.getIntIn("coinReward", 0, 1'000'000);
    e.isRewardBase = l.getBool("isRewardBase", false);
    e.laps = l.getIntIn("laps", 1, 10);
    e.loop = l.getBool("loop");
    e.halfWidth = static_cast<float>(l.getNumberIn("halfWidth", 3.0, 30.0));
    // A world level takes its line and checkpoints from the world, so it returns before a route is
    // asked for. That the world, road and markers exist is not checked here; raceWorldProblems
    // does that.
    if (l.has("world")) {
        e.world = l.getString("world");
        e.road = l.getString("road");
        e.reverse = l.getBool("reverse", false);
        ContentNode names = l.at("markers");
        if (!names.isArray() || names.size() < 1 || names.size() > 64)
            names.fail("a list of 1 to 64 marker names");
        for (size_t i = 0; i < names.size(); ++i) e.markers.push_back(names.at(i).getString());
        if (e.laps > 1 && !e.loop) l.at("laps").fail("1 lap on a road that is not a circuit");
        parseOpponents(l, e);
        return e;
    }
    ContentNode route = l.at("route");
    if (!route.isArray() || route.size() < 2 || route.size() > RaceLevelsContent::kMaxRoutePoints)
        route.fail("a list of 2 to " + std::to_string(RaceLevelsContent::kMaxRoutePoints) + " points");
    for (size_t i = 0; i < route.size(); ++i) {
        glm::vec2 p = point(route.at(i));
        if (!e.route.empty() && glm::length(p - e.route.back()) < 5.0f)
            route.at(i).fail("a point at least 5 m from the one before", "a point closer");
        e.route.push_back(p);
    }
    if (e.loop && e.route.size() < 3) route.fail("at least 3 points for a circuit", "2");
    if (e.laps > 1 && !e.loop) l.at("laps").fail("1 lap on a route that is not a circuit");
    ContentNode cps = l.at("checkpoints");
    if (!cps.isArray() || cps.size() < 1) cps.fail("a list of route point numbers");
    const int n = static_cast<int>(e.route.size());
    for (size_t i = 0; i < cps.size(); ++i) {
        ContentNode c = cps.at(i);
        const int index = c.getInt();
        const bool last = i + 1 == cps.size();
        // On a circuit the lap ends back at point 0; elsewhere points run forward to the finish.
        const bool finishOk = e.loop ? (last ? index == 0 : index > 0) : index > 0;
        const int previous = e.checkpoints.empty() ? 0 : e.checkpoints.back();
        // A circuit of 6 points accepts 2, 4, 0, the closing 0 being excused from the order test.
        // It refuses 2, 0, 4 because 0 may only come last, and 4, 2, 0 because 2 is not past 4. An
        // open route refuses 0 anywhere.
        if (index < 0 || index >= n || !finishOk || (index != 0 && index <= previous))
            c.fail(e.loop ? "route points in increasing order ending with 0"
                          : "route points in increasing order",
                   std::to_string(index));
        e.checkpoints.push_back(index);
    }
    // The loop has already made the entries increase and stay below n, so only the end is left to
    // check: a route of 4 points must finish on 3.
    if (!e.loop && e.checkpoints.back() != n - 1) cps.fail("the last route point as the finish");
    parseOpponents(l, e);
    return e;
}

RaceModeLevels parseMode(const ContentNode& m, int playable) {
    RaceModeLevels out;
    ContentNode list = m.at("levels");
    // One playableLevels serves all four modes, so each mode's list must be at least that long.
    if (!list.isArray() || static_cast<int>(list.size()) < playable ||
        list.size() > static_cast<size_t>(RaceLevelsContent::kMaxLevels))
        list.fail("a list of " + std::to_string(playable) + " to " +
                      std::to_string(RaceLevelsContent::kMaxLevels) + " levels",
                  list.isArray() ? std::to_string(list.size()) + " levels" : "something else");
    for (size_t i = 0; i < list.size(); ++i) out.levels.push_back(parseLevel(list.at(i)));
    return out;
}

/// One short straight race, for a game whose content did not load.
RaceModeLevels builtIn() {
    RaceLevelEntry e;
    e.name = "Straight";
    e.coinReward = 100;
    e.route = {{0, 0}, {0, 60}, {0, 120}, {0, 180}};
    e.checkpoints = {1, 2, 3};
    e.opponents = {0.3f};
    RaceModeLevels m;
    // Six copies match the default playableLevels of 6, so each playable level still has an entry.
    m.levels.assign(6, e);
    return m;
}

}  // namespace

RaceLevelsContent parseRaceLevels(const ContentNode& root, const std::string& /*file*/) {
    RaceLevelsContent c;
    c.playableLevels = root.getIntIn("playableLevels", 1, RaceLevelsContent::kMaxLevels);
    ContentNode modes = root.at("modes");
    c.race = parseMode(modes.at("race"), c.playableLevels);
    c.desert = parseMode(modes.at("desert"), c.playableLevels);
    c.snow = parseMode(modes.at("snow"), c.playableLevels);
    c.jungle = parseMode(modes.at("jungle"), c.playableLevels);
    return c;
}

void loadRaceContent(const std::string& dir) {
    const std::string file = dir + "/race_levels.json";
    // The parse finishes before the assignment, so an exception leaves both the stored content and
    // the loaded flag as they were.
    Runtime::current().local<RaceLevelsContent>() =
        readContent(file, [&](const ContentNode& root) { return parseRaceLevels(root, file); });
    Runtime::current().local<Loaded>().loaded = true;
}

// The reference leads into the Runtime's own object, which a later loadRaceContent overwrites.
// Copy a level before changing it, as buildRacingScene does.
const RaceLevelsContent& raceContent() {
    if (!Runtime::current().local<Loaded>().loaded) {
        try {
            loadRaceContent(contentDir());
        } catch (const ContentError& e) {
            Log::error(std::string("content: ") + e.what() + "; using built-in race levels");
            RaceLevelsContent& c = Runtime::current().local<RaceLevelsContent>();
            c.race = c.desert = c.snow = c.jungle = builtIn();
            // Set on failure too, so that later calls do not read the file and log the error
            // again. A direct loadRaceContent can still replace the built-in levels.
            Runtime::current().local<Loaded>().loaded = true;
        }
    }
    return Runtime::current().local<RaceLevelsContent>();
}

// The result points into `content` and lasts no longer than it does. The jungle list is the one
// that belongs to kMain.
const RaceModeLevels* raceLevelsOf(const RaceLevelsContent& content, int mode) {
    switch (mode) {
        case modes::kRace:
            return &content.race;
        case modes::kDesert:
            return &content.desert;
        case modes::kSnow:
            return &content.snow;
        case modes::kMain:
            return &content.jungle;
        default:
            return nullptr;
    }
}

}  // namespace br
