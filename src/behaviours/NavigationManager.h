#pragma once
// The registry of the scene's waypoints and the route search of the patrols. A route is the
// shortest chain of edges between two waypoints; among routes of equal length the one met first
// when the edges are explored depth first in the order of each waypoint's neighbour list wins.
// The search finds that route with a best-first pass and a bounded depth-first pass, so its cost
// grows with the graph's size rather than with its number of paths; the exhaustive enumeration of
// every simple path is kept as the reference it must agree with.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace iw {

class NavigationPoint;

class NavigationManager {
public:
    /// The single manager, created on first use; never destroyed.
    static NavigationManager& instance();

    /// The waypoints in the order they registered; a waypoint's index is its place here.
    std::vector<Ref<NavigationPoint>> points;
    /// The paths entered by the last exhaustive search, in the order they were found: path text
    /// ("_3__5__7_") and length.
    std::vector<std::pair<std::string, float>> paths;

    /// Appends the waypoint and answers its index. When every waypoint registered so far is gone
    /// (their scene was unloaded), the registry starts afresh, so a reloaded scene's waypoints
    /// get the same indices again.
    int addPoint(NavigationPoint* newPoint);
    /// A route between two random waypoints (the last registered one is never drawn as an end);
    /// empty when there is none.
    std::vector<int> findTheShortestPath();
    /// The shortest route from one waypoint to another as registry indices, both ends included;
    /// empty when there is none (no path, an index out of range or a waypoint gone).
    std::vector<int> findTheShortestPath(int fromIndex, int toIndex);
    /// The same route found by entering every simple path in `paths` and choosing the shortest,
    /// the earliest entered on equal lengths. Its cost grows exponentially with the graph.
    std::vector<int> findTheShortestPathByEnumeration(int fromIndex, int toIndex);
    /// The recursive step of the enumeration: enters every simple path from currentIndex to toIndex
    /// that continues `path` (already `distance` long).
    void findAllPaths(int currentIndex, int toIndex, float distance, const std::string& path);
    /// Forgets every waypoint (tests).
    void clear();

    /// "_" + index + "_": one waypoint of a path text.
    static std::string pathStep(int index);
    /// The waypoint indices of a path text, in order; pieces that are not numbers are skipped.
    static std::vector<int> parsePath(const std::string& path);

    /// The bounded pass gives up after this many steps and takes the best-first route, which is
    /// as short but may not be the earliest of equally short ones (only float rounding can make
    /// the bounded pass wander that long).
    static constexpr int maxSearchSteps = 200000;

private:
    /// Builds again the edges of waypoints that were enabled before all their neighbours existed.
    void completeEdges();
    const NavigationPoint* point(int index) const;
    /// Lengths of the shortest paths from `origin` (forward) or to it (backward); infinity where
    /// none exists. Forward lengths add each edge to the length before it, as a path's length is.
    std::vector<float> shortestLengths(int origin, bool backward) const;
    struct RouteSearch;
};

} // namespace iw
