/*
 * Keeps the waypoint registry and finds routes through it in two ways. The quick way runs a
 * best-first pass from each end, then a depth-first walk pruned by those lengths; if the walk
 * fails, the route is traced back over the forward lengths. The exhaustive way writes each simple
 * path into the shared table as text and picks the shortest. Both add an edge to the length before
 * it in the same order, so their float lengths can be compared exactly.
 */
#include "behaviours/NavigationManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>

#include "behaviours/NavigationPoint.h"
#include "platform/random.h"

namespace iw {

namespace {
constexpr float kUnreachable = std::numeric_limits<float>::infinity();
/// Slack of the bounded pass over the shortest length: float sums taken in another order may
/// differ by a few units in the last place; this keeps every equally short path in reach.
constexpr float kRelativeSlack = 1e-4f;
constexpr float kAbsoluteSlack = 1e-3f;
} // namespace

NavigationManager& NavigationManager::instance() {
    static NavigationManager manager;
    return manager;
}

// Gone waypoints keep their slots while at least one other lives, since edges and routes refer to
// places in this list. Only when none is left does the numbering restart at 0.
int NavigationManager::addPoint(NavigationPoint* newPoint) {
    const bool allGone = std::none_of(points.begin(), points.end(), [](const auto& p) { return bool(p); });
    if (allGone) points.clear();
    points.emplace_back(newPoint);
    return static_cast<int>(points.size()) - 1;
}

void NavigationManager::clear() {
    points.clear();
    paths.clear();
}

const NavigationPoint* NavigationManager::point(int index) const {
    if (index < 0 || index >= static_cast<int>(points.size())) return nullptr;
    return points[static_cast<std::size_t>(index)].get();
}

// Runs at each search because a waypoint enabled early may have skipped neighbours that had no
// index yet. One that was never enabled also counts as incomplete and is built here.
void NavigationManager::completeEdges() {
    for (const Ref<NavigationPoint>& p : points)
        if (p && !p->edgesComplete()) p->buildNeighbors();
}

std::string NavigationManager::pathStep(int index) { return "_" + std::to_string(index) + "_"; }

// Drops the outer underscores and splits at the rest: "_3__5_" becomes "3__5", whose pieces "3",
// "" and "5" give {3, 5}. Text shorter than two characters gives an empty route.
std::vector<int> NavigationManager::parsePath(const std::string& path) {
    std::vector<int> route;
    if (path.size() < 2) return route;
    const std::string inner = path.substr(1, path.size() - 2);
    std::size_t start = 0;
    while (start <= inner.size()) {
        std::size_t end = inner.find('_', start);
        if (end == std::string::npos) end = inner.size();
        const std::string piece = inner.substr(start, end - start);
        if (!piece.empty()) {
            char* rest = nullptr;
            errno = 0;
            const long value = std::strtol(piece.c_str(), &rest, 10);
            if (rest && *rest == '\0' && errno == 0) route.push_back(static_cast<int>(value));
        }
        start = end + 1;
    }
    return route;
}

std::vector<int> NavigationManager::findTheShortestPath() {
    const int n = static_cast<int>(points.size());
    if (n == 0) return {};
    int from = Random::range(0, n - 1);
    const int to = Random::range(0, n - 1);
    // Equal draws would give a route of one waypoint, so the start moves to 0, or to the last
    // index if it was 0 already: draws of 2 and 2 give 0 to 2. With a single waypoint both ends
    // stay 0.
    if (from == to) from = from != 0 ? 0 : n - 1;
    return findTheShortestPath(from, to);
}

// ----- The exhaustive reference -------------------------------------------------------------

void NavigationManager::findAllPaths(int currentIndex, int toIndex, float distance, const std::string& path) {
    const std::string key = path + pathStep(currentIndex);
    if (currentIndex == toIndex) {
        paths.emplace_back(key, distance);
        return;
    }
    const NavigationPoint* current = point(currentIndex);
    if (!current) return;
    // The underscores on both sides keep "_3_" from matching inside "_13_", so a waypoint is
    // skipped only if this path already holds it. This also ends the recursion on cyclic graphs.
    for (const NavigationPoint::Neighbor& next : current->neighbors)
        if (key.find(pathStep(next.index)) == std::string::npos)
            findAllPaths(next.index, toIndex, next.distance + distance, key);
}

std::vector<int> NavigationManager::findTheShortestPathByEnumeration(int fromIndex, int toIndex) {
    // Each search starts with an empty table: paths of an earlier search are no answer to this one.
    paths.clear();
    if (!point(fromIndex) || !point(toIndex)) return {};
    completeEdges();
    findAllPaths(fromIndex, toIndex, 0.0f, "");
    if (paths.empty()) return {};
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < paths.size(); ++i)
        if (paths[i].second < paths[chosen].second) chosen = i;
    return parsePath(paths[chosen].first);
}

// ----- The cheap search ---------------------------------------------------------------------

std::vector<float> NavigationManager::shortestLengths(int origin, bool backward) const {
    const std::size_t n = points.size();
    std::vector<std::vector<NavigationPoint::Neighbor>> edges(n);
    for (std::size_t i = 0; i < n; ++i) {
        const NavigationPoint* p = points[i].get();
        if (!p) continue;
        for (const NavigationPoint::Neighbor& e : p->neighbors) {
            if (!point(e.index)) continue;
            // Turning each edge round lets one pass from the destination give the remaining length
            // from every waypoint that can reach it.
            if (backward)
                edges[static_cast<std::size_t>(e.index)].push_back({static_cast<int>(i), e.distance});
            else
                edges[i].push_back(e);
        }
    }
    std::vector<float> length(n, kUnreachable);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    length[static_cast<std::size_t>(origin)] = 0.0f;
    open.push({0.0f, origin});
    while (!open.empty()) {
        const auto [d, u] = open.top();
        open.pop();
        // A waypoint is queued again whenever its length shrinks; its older, longer entries are
        // recognised here and dropped.
        if (d > length[static_cast<std::size_t>(u)]) continue;
        for (const NavigationPoint::Neighbor& e : edges[static_cast<std::size_t>(u)]) {
            const float candidate = e.distance + d;
            if (candidate < length[static_cast<std::size_t>(e.index)]) {
                length[static_cast<std::size_t>(e.index)] = candidate;
                open.push({candidate, e.index});
            }
        }
    }
    return length;
}

/// The depth-first pass in the enumeration's own order, cut wherever no continuation can come
/// within the slack of the shortest length: the first complete path exactly that short is the one
/// the enumeration would choose.
struct NavigationManager::RouteSearch {
    const NavigationManager& manager;
    int toIndex;
    float shortest;
    float bound;
    const std::vector<float>& remaining;
    std::vector<bool> visited;
    std::vector<int> route;
    int steps = 0;

    // Extends the route by one waypoint and undoes the step if it leads nowhere, so `route` and
    // `visited` describe the current chain on each call. The caller must have entered the start in
    // both. Once the step budget is spent, each level returns false without trying more
    // neighbours.
    bool walk(int current, float distance) {
        if (++steps > maxSearchSteps) return false;
        // Exact equality is needed because the slack in `bound` also lets in slightly longer
        // paths, which are rejected here.
        if (current == toIndex) return distance == shortest;
        const NavigationPoint* p = manager.point(current);
        if (!p) return false;
        for (const NavigationPoint::Neighbor& next : p->neighbors) {
            const auto i = static_cast<std::size_t>(next.index);
            if (!manager.point(next.index) || visited[i]) continue;
            const float length = next.distance + distance;
            // With a bound of 500.05, a branch at length 300 with 210 remaining is cut, as its
            // best end would be 510.
            if (remaining[i] == kUnreachable || length + remaining[i] > bound) continue;
            visited[i] = true;
            route.push_back(next.index);
            if (walk(next.index, length)) return true;
            route.pop_back();
            visited[i] = false;
            if (steps > maxSearchSteps) return false;
        }
        return false;
    }
};

std::vector<int> NavigationManager::findTheShortestPath(int fromIndex, int toIndex) {
    paths.clear();
    if (!point(fromIndex) || !point(toIndex)) return {};
    completeEdges();
    const std::vector<float> fromStart = shortestLengths(fromIndex, false);
    const float shortest = fromStart[static_cast<std::size_t>(toIndex)];
    if (shortest == kUnreachable) return {};
    const std::vector<float> toEnd = shortestLengths(toIndex, true);
    // For a shortest length of 500 the relative part is 0.05, giving 500.05; below a length of 10
    // the absolute 0.001 is the larger slack.
    const float bound = shortest + std::max(kAbsoluteSlack, shortest * kRelativeSlack);
    RouteSearch search{*this,      toIndex, shortest, bound, toEnd, std::vector<bool>(points.size(), false),
                       {fromIndex}};
    search.visited[static_cast<std::size_t>(fromIndex)] = true;
    if (search.walk(fromIndex, 0.0f)) return search.route;

    // Only float rounding gets here: walk back along the best-first lengths instead.
    std::vector<int> route{toIndex};
    while (route.back() != fromIndex) {
        const int at = route.back();
        int previous = -1;
        // Looks for a waypoint whose length plus its edge is exactly the length at `at`, the sum
        // the best-first pass stored. Waypoints already in the route are excluded, or zero-length
        // edges could make the walk circle for ever.
        for (std::size_t i = 0; i < points.size() && previous < 0; ++i) {
            const NavigationPoint* p = points[i].get();
            if (!p || fromStart[i] == kUnreachable) continue;
            for (const NavigationPoint::Neighbor& e : p->neighbors)
                if (e.index == at && e.distance + fromStart[i] == fromStart[static_cast<std::size_t>(at)] &&
                    std::find(route.begin(), route.end(), static_cast<int>(i)) == route.end())
                    previous = static_cast<int>(i);
        }
        if (previous < 0) return {};
        route.push_back(previous);
    }
    std::reverse(route.begin(), route.end());
    return route;
}

} // namespace iw
