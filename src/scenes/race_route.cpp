/*
 * Turns a level entry into a RaceRoute: a line of points, gates in passing order and a list of
 * what did not resolve. ownRoute works from the level's own points, worldRoute from a road line
 * with marker and height lookups passed in as functions. worldRouteFromDesc feeds worldRoute from
 * a description alone, which lets raceWorldProblems check content without building a world.
 * RaceRoute::slot then places cars on the finished line.
 */
#include "scenes/race_route.h"

#include <algorithm>
#include <cmath>

#include "platform/world/world_desc.h"
#include "scenes/race_content.h"
#include "scenes/racing_scene.h"
#include "scenes/world_content.h"

namespace br {
namespace {

// slot turns metres into line indices with this value, so both route builders have to space their
// lines by it.
constexpr float kSpacing = 5.0f;

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

/// Line direction at index i (from the point before to the point after).
glm::vec3 directionAt(const std::vector<glm::vec3>& line, bool loop, size_t i) {
    const size_t n = line.size();
    if (n < 2) return {0.0f, 0.0f, 1.0f};
    // Taking both neighbours evens out the heading at a bend. A circuit wraps round at its seam,
    // while the ends of an open line use the one neighbour they have. Neighbours on the same spot
    // give +z instead of a division by zero.
    const size_t a = loop ? (i + n - 1) % n : (i == 0 ? 0 : i - 1);
    const size_t b = loop ? (i + 1) % n : std::min(n - 1, i + 1);
    glm::vec3 d = line[b] - line[a];
    d.y = 0.0f;
    const float len = glm::length(d);
    return len > 1e-4f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Compares x and z only, and the earliest point wins a tie. An empty line gives index 0 and
// distance 1e30, so the index is usable only when the line has points.
size_t nearest(const std::vector<glm::vec3>& line, glm::vec2 p, float* distance = nullptr) {
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t i = 0; i < line.size(); ++i) {
        const float d = glm::length(flat(line[i]) - p);
        if (d < bestD) bestD = d, best = i;
    }
    if (distance) *distance = bestD;
    return best;
}

}  // namespace

glm::vec3 RaceRoute::slot(int k, float halfWidth, glm::vec3* facing) const {
    if (line.empty()) return glm::vec3(0.0f);
    // Metres back from the start along the line; an open route's grid stands on its first metres.
    const int rows = k / 2;
    float back = 6.0f + 8.0f * static_cast<float>(rows);
    int i = 0;
    const int n = static_cast<int>(line.size());
    int steps = static_cast<int>(std::lround(back / kSpacing));
    if (loop) {
        i = ((-steps) % n + n) % n;
    } else {
        // Counted forward from the line's start so that the front row is furthest along.
        i = std::clamp(8 - steps, 0, n - 1);
    }
    const glm::vec3 dir = directionAt(line, loop, static_cast<size_t>(i));
    if (facing) *facing = dir;
    const glm::vec3 right{dir.z, 0.0f, -dir.x};
    // Even slots take the minus side, odd ones the plus side. A half width of 7 m puts cars 3 m
    // from the middle, one of 3 m only 1.35 m, so they stay on a narrow road.
    const float side = (k % 2 == 0 ? -1.0f : 1.0f) * std::min(3.0f, halfWidth * 0.45f);
    return line[static_cast<size_t>(i)] + right * side;
}

RaceRoute ownRoute(const RaceLevelEntry& level) {
    RaceRoute r;
    r.loop = level.loop;
    r.line = raceLine(level, kSpacing);
    // The numbers index level.route, not the denser line, and must be in range, as parseLevel
    // ensures. The curve passes through the route's points, so the nearest line point gives the
    // heading at the gate itself.
    for (int index : level.checkpoints) {
        const glm::vec2 p = level.route[static_cast<size_t>(index)];
        const size_t at = nearest(r.line, p);
        r.gates.push_back({{p.x, 0.0f, p.y}, directionAt(r.line, r.loop, at), level.halfWidth + 1.0f, false});
    }
    return r;
}

RaceRoute worldRoute(const RaceLevelEntry& level, const std::vector<glm::vec2>& roadLine, bool closed,
                     const std::function<bool(const std::string&, glm::vec2&)>& markerAt,
                     const std::function<float(float, float)>& heightAt) {
    RaceRoute r;
    r.loop = closed;
    if (level.loop != closed)
        r.problems.push_back("level \"" + level.name + "\": road \"" + level.road + "\" is " +
                             (closed ? "a circuit" : "not a circuit") + ", the level says otherwise");
    // Every fifth metre of the road's line.
    float since = kSpacing;
    // Starting with a full spacing keeps the first point. The last is kept whatever its distance,
    // so the final step can be shorter than 5 m.
    for (size_t i = 0; i < roadLine.size(); ++i) {
        if (i > 0) since += glm::length(roadLine[i] - roadLine[i - 1]);
        if (since >= kSpacing || i + 1 == roadLine.size()) {
            r.line.push_back({roadLine[i].x, heightAt(roadLine[i].x, roadLine[i].y), roadLine[i].y});
            since = 0.0f;
        }
    }
    // A closed line that ends where it began would otherwise have a piece of almost no length at
    // its seam.
    if (r.loop && r.line.size() > 2 && glm::length(flat(r.line.front()) - flat(r.line.back())) < 1.0f)
        r.line.pop_back();
    // Has to come before the markers are matched, so that their indices and the gate directions
    // follow the way the road is driven.
    if (level.reverse) std::reverse(r.line.begin(), r.line.end());
    if (r.line.size() < 2) {
        r.problems.push_back("level \"" + level.name + "\": road \"" + level.road + "\" has no line");
        return r;
    }
    std::vector<std::pair<glm::vec2, size_t>> points;
    for (const std::string& name : level.markers) {
        glm::vec2 at;
        if (!markerAt(name, at)) {
            r.problems.push_back("level \"" + level.name + "\": no marker \"" + name + "\"");
            continue;
        }
        float d = 0.0f;
        const size_t i = nearest(r.line, at, &d);
        // With a half width of 7 m, a marker up to 19 m from the line still counts.
        if (d > level.halfWidth + 12.0f) {
            r.problems.push_back("level \"" + level.name + "\": marker \"" + name + "\" is " +
                                 std::to_string(static_cast<int>(d)) + " m off road \"" + level.road + "\"");
            continue;
        }
        points.emplace_back(at, i);
    }
    if (points.empty()) return r;
    if (r.loop) {
        // The circuit's line starts at the finish (the last checkpoint), so the grid stands behind it.
        const size_t finish = points.back().second;
        std::rotate(r.line.begin(), r.line.begin() + static_cast<long>(finish), r.line.end());
        // Indices move with the rotated line: on 100 points with the finish at 30, a marker at 50
        // becomes 20, one at 10 becomes 80 and the finish 0.
        for (auto& p : points) p.second = (p.second + r.line.size() - finish) % r.line.size();
    }
    for (const auto& [at, i] : points)
        r.gates.push_back({{at.x, heightAt(at.x, at.y), at.y},
                           directionAt(r.line, r.loop, i),
                           level.halfWidth + 1.0f,
                           false});
    return r;
}

RaceRoute worldRouteFromDesc(const RaceLevelEntry& level, const WorldDesc& desc) {
    const RoadDesc* road = nullptr;
    for (const RoadDesc& s : desc.roads)
        if (s.name == level.road) road = &s;
    if (!road) {
        RaceRoute r;
        r.problems.push_back("level \"" + level.name + "\": world \"" + desc.name + "\" has no road \"" +
                             level.road + "\"");
        return r;
    }
    // The control points, a metre apart (the world smooths its roads a little more).
    std::vector<glm::vec2> line;
    const size_t n = road->points.size();
    const size_t pieces = road->closed ? n : n - 1;
    for (size_t i = 0; i < pieces; ++i) {
        const glm::vec2 a = road->points[i], b = road->points[(i + 1) % n];
        // Each piece leaves out its end point, which the next one starts with. A piece of 10.7 m
        // gets 10 steps of 1.07 m, and one under a metre still gives its start.
        const int steps = std::max(1, static_cast<int>(glm::length(b - a)));
        for (int s = 0; s < steps; ++s)
            line.push_back(glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps)));
    }
    if (!road->closed) line.push_back(road->points.back());
    auto markerAt = [&](const std::string& name, glm::vec2& at) {
        for (const MarkerDesc& m : desc.markers)
            if (m.name == name) {
                at = m.at;
                return true;
            }
        return false;
    };
    return worldRoute(level, line, road->closed, markerAt, [](float, float) { return 0.0f; });
}

std::vector<std::string> raceWorldProblems(const RaceLevelsContent& content) {
    std::vector<std::string> out;
    for (const RaceModeLevels* mode : {&content.race, &content.desert, &content.snow, &content.jungle})
        for (const RaceLevelEntry& level : mode->levels) {
            if (level.world.empty()) continue;
            const std::shared_ptr<const WorldDesc> desc = worldNamed(level.world);
            if (!desc) {
                out.push_back("level \"" + level.name + "\": no world \"" + level.world + "\"");
                continue;
            }
            RaceRoute r = worldRouteFromDesc(level, *desc);
            // worldRoute reports each marker it leaves out, so this line is added only when the
            // counts differ without such a report.
            if (r.gates.size() != level.markers.size() && r.problems.empty())
                r.problems.push_back("level \"" + level.name + "\": some checkpoints did not resolve");
            out.insert(out.end(), r.problems.begin(), r.problems.end());
        }
    return out;
}

}  // namespace br
