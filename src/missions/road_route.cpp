/*
 * Turns road polylines into a route between two places. Each request builds a fresh graph with one
 * node per road point and two-way edges weighted by length, snaps both places to their nearest
 * nodes, runs Dijkstra between them and thins the result. Nodes are known by their index in one
 * flat array, which the edge lists and search arrays share. No state outlives a call, so the cost
 * grows with the whole network, not just the route.
 */
#include "missions/road_route.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>

namespace br {
namespace {

struct Graph {
    std::vector<glm::vec2> points;
    std::vector<std::vector<std::pair<uint32_t, float>>> next;

    void join(uint32_t a, uint32_t b) {
        const float d = glm::distance(points[a], points[b]);
        next[a].emplace_back(b, d);
        next[b].emplace_back(a, d);
    }
};

// Going through uint32_t keeps a negative z from sign-extending over x in the high half: (1, -1)
// gives 0x00000001FFFFFFFF.
int64_t cellKey(int x, int z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(z); }

Graph buildGraph(const std::vector<std::vector<glm::vec2>>& roads) {
    Graph g;
    std::vector<uint32_t> road;
    for (size_t r = 0; r < roads.size(); ++r)
        for (size_t i = 0; i < roads[r].size(); ++i) {
            g.points.push_back(roads[r][i]);
            road.push_back(static_cast<uint32_t>(r));
        }
    g.next.resize(g.points.size());
    // Index of the current road's first point in the flat array. With roads of 3 and 2 points the
    // second road owns 3 and 4, so 3-4 is joined here and 2-3 is not.
    uint32_t base = 0;
    for (const std::vector<glm::vec2>& line : roads) {
        for (size_t i = 1; i < line.size(); ++i)
            g.join(base + static_cast<uint32_t>(i - 1), base + static_cast<uint32_t>(i));
        base += static_cast<uint32_t>(line.size());
    }
    // Points of a road near points of another (or of its own far along it) are joined, found through a
    // grid of kRoadJoin cells.
    std::unordered_map<int64_t, std::vector<uint32_t>> grid;
    auto cellOf = [](glm::vec2 p) {
        return glm::ivec2(static_cast<int>(std::floor(p.x / kRoadJoin)),
                          static_cast<int>(std::floor(p.y / kRoadJoin)));
    };
    for (uint32_t i = 0; i < g.points.size(); ++i) {
        const glm::ivec2 c = cellOf(g.points[i]);
        grid[cellKey(c.x, c.y)].push_back(i);
    }
    for (uint32_t i = 0; i < g.points.size(); ++i) {
        const glm::ivec2 c = cellOf(g.points[i]);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                // A cell is kRoadJoin wide, so two points closer than that lie at most one cell
                // apart and these nine cells hold all candidates.
                auto it = grid.find(cellKey(c.x + dx, c.y + dz));
                if (it == grid.end()) continue;
                for (uint32_t j : it->second) {
                    // Both points of a pair find each other and join writes both directions, so
                    // the lower index alone handles the pair.
                    if (j <= i) continue;
                    // Neighbours on one road are joined already; a loop's ends and a road that comes
                    // back near itself are joined here.
                    if (road[i] == road[j] && j - i < 3 * static_cast<uint32_t>(kRoadJoin)) continue;
                    if (glm::distance(g.points[i], g.points[j]) < kRoadJoin) g.join(i, j);
                }
            }
    }
    return g;
}

// Ties keep the lower index. An empty graph also gives 0, which is no valid index there, so
// roadRoute tests for emptiness first.
uint32_t nearestPoint(const Graph& g, glm::vec2 p) {
    uint32_t best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (uint32_t i = 0; i < g.points.size(); ++i) {
        const float d = glm::distance(g.points[i], p);
        if (d < bestD) bestD = d, best = i;
    }
    return best;
}

/// The graph points from `a` to `b` in order, or empty when `b` cannot be reached.
std::vector<uint32_t> shortestPath(const Graph& g, uint32_t a, uint32_t b) {
    const size_t n = g.points.size();
    std::vector<float> dist(n, std::numeric_limits<float>::max());
    std::vector<uint32_t> from(n, UINT32_MAX);
    using Item = std::pair<float, uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[a] = 0.0f;
    open.emplace(0.0f, a);
    while (!open.empty()) {
        const auto [d, i] = open.top();
        open.pop();
        // A node is pushed again when its distance improves, so an entry longer than the known
        // distance is outdated.
        if (d > dist[i]) continue;
        // Edge lengths are never negative, so a node's distance is final once it is popped.
        if (i == b) break;
        for (const auto& [j, w] : g.next[i])
            if (d + w < dist[j]) {
                dist[j] = d + w;
                from[j] = i;
                open.emplace(dist[j], j);
            }
    }
    // The start never gets a predecessor, hence the separate test for a == b, which yields a path
    // of one point.
    if (a != b && from[b] == UINT32_MAX) return {};
    std::vector<uint32_t> path{b};
    while (path.back() != a) path.push_back(from[path.back()]);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

float lineLength(const std::vector<glm::vec2>& line) {
    float sum = 0.0f;
    for (size_t i = 1; i < line.size(); ++i) sum += glm::distance(line[i - 1], line[i]);
    return sum;
}

std::vector<glm::vec2> roadRoute(const std::vector<std::vector<glm::vec2>>& roads, glm::vec2 from,
                                 glm::vec2 to, float spacing) {
    const Graph g = buildGraph(roads);
    if (g.points.empty()) return {from, to};
    const std::vector<uint32_t> path = shortestPath(g, nearestPoint(g, from), nearestPoint(g, to));
    if (path.empty()) return {from, to};
    std::vector<glm::vec2> out{from};
    // Every `spacing` metres of the road, leaving out what lies closer to either end than that.
    float since = 0.0f;
    for (size_t k = 0; k < path.size(); ++k) {
        const glm::vec2 p = g.points[path[k]];
        if (k > 0) since += glm::distance(p, g.points[path[k - 1]]);
        if (since < spacing && k > 0) continue;
        // The count restarts even if the point is then dropped for lying near an end. With points
        // 4 m apart and 6 m spacing it reads 4, then 8, so the points taken are 8 m apart.
        since = 0.0f;
        if (glm::distance(p, from) < spacing || glm::distance(p, to) < spacing) continue;
        out.push_back(p);
    }
    out.push_back(to);
    return out;
}

}  // namespace br
