/*
 * Builds waypoint graphs in a battle world and checks the routes that the navigation manager finds
 * over them, and how a route is then followed. A waypoint gets its index when it registers, and
 * its edges are built in a second step, so the graph helper creates all waypoints before it links
 * them. Where routes are equally long, the order of the neighbour lists decides, which is why the
 * tests fix or shuffle the order of the edges. The manager is a singleton shared by the tests, and
 * the fixture empties it before and after use.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "battle/BattleWorld.h"
#include "behaviours/NavigationManager.h"
#include "behaviours/NavigationPoint.h"
#include "behaviours/NavigationSettings.h"

namespace iw::test {
namespace {

class NavigationWorld : public BattleWorld {
public:
    NavigationWorld() { NavigationManager::instance().clear(); }
    ~NavigationWorld() override { NavigationManager::instance().clear(); }

    /// Waypoints at the given positions, linked by `edges` (from, to) after all have registered.
    std::vector<NavigationPoint*> graph(const std::vector<Vector3>& positions,
                                        const std::vector<std::pair<int, int>>& edges) {
        std::vector<NavigationPoint*> points;
        // Waypoints register in this order, so in an empty register the position in the list is
        // also the waypoint's index, and tests can use plain numbers for edges and routes.
        for (std::size_t i = 0; i < positions.size(); ++i) {
            GameObject* o = GameObject::create("Waypoint" + std::to_string(i));
            o->transform()->setPosition(positions[i]);
            points.push_back(o->addComponent<NavigationPoint>());
        }
        // The order of the edges becomes the order of each neighbour list and so settles ties
        // between equal routes.
        for (auto [from, to] : edges)
            points[static_cast<std::size_t>(from)]->neighborPoints.emplace_back(
                points[static_cast<std::size_t>(to)]);
        for (NavigationPoint* p : points)
            p->buildNeighbors();
        return points;
    }
};

// A route lists the indices of its waypoints with both ends included. It is empty when there is no
// way through or the index is unknown, and holds a single index when start and goal are the same.
std::vector<int> route(int from, int to) {
    return NavigationManager::instance().findTheShortestPath(from, to);
}

TEST(NavigationGraph, ShortcutOneWayEdgesEqualLengthsAndNoPath) {
    {
        NavigationWorld w;
        // 0 → 1 → 3 and 0 → 2 → 3 are mirror images (equal lengths); 0 → 4 → 3 is a detour;
        // 3 → 0 is one way only; 5 is cut off.
        w.graph({{0, 0, 0}, {100, 0, 100}, {-100, 0, 100}, {0, 0, 200}, {0, 0, -300}, {900, 0, 900}},
                {{0, 4}, {0, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 3}, {3, 0}});
        EXPECT_EQ(route(0, 3), (std::vector<int>{0, 1, 3})) << "the first of two equal routes, depth first";
        EXPECT_EQ(route(3, 0), (std::vector<int>{3, 0})) << "the one-way edge in its own direction";
        EXPECT_EQ(route(1, 0), (std::vector<int>{1, 3, 0}));
        EXPECT_EQ(route(4, 0), (std::vector<int>{4, 3, 0}));
        EXPECT_TRUE(route(0, 5).empty());
        EXPECT_TRUE(route(0, 17).empty());
        EXPECT_EQ(route(2, 2), (std::vector<int>{2}));
    }
    // Reversed neighbour order: the other equal route comes first.
    NavigationWorld w2;
    // The first world has ended with its block, so indices start at 0 again. With 2 listed before
    // 1, the tie now goes the other way.
    w2.graph({{0, 0, 0}, {100, 0, 100}, {-100, 0, 100}, {0, 0, 200}}, {{0, 2}, {0, 1}, {1, 3}, {2, 3}});
    EXPECT_EQ(route(0, 3), (std::vector<int>{0, 2, 3}));
}

TEST(NavigationGraph, AgreesWithTheExhaustiveSearchOnRandomGraphs) {
    // A fixed seed, so a failing graph comes up again on the next run.
    std::mt19937 rng(20261223);
    int compared = 0, withRoute = 0;
    NavigationWorld w;
    for (int g = 0; g < 200; ++g) {
        // Scene and register are both emptied for each graph, so its indices run from 0 again.
        w.world.clear();
        NavigationManager::instance().clear();
        // Two to nine waypoints, few enough for the enumeration to try all the paths.
        const int n = 2 + static_cast<int>(rng() % 8);
        // Half the graphs on a unit grid with unit steps, so that equal lengths are common.
        const bool grid = g % 2 == 0;
        // On the 3 × 3 grid several waypoints can share a position, so edges of length zero occur
        // too.
        std::vector<Vector3> positions;
        for (int i = 0; i < n; ++i) {
            if (grid)
                positions.emplace_back(float(rng() % 3) * 100.0f, 0.0f, float(rng() % 3) * 100.0f);
            else
                positions.emplace_back(float(rng() % 2000), 0.0f, float(rng() % 2000));
        }
        std::vector<std::pair<int, int>> edges;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                if (a != b && rng() % 100 < 45) edges.emplace_back(a, b);
        // The loops above produce the edges in ascending order; shuffling varies the neighbour
        // lists and with them the choice between equal routes.
        std::shuffle(edges.begin(), edges.end(), rng);
        w.graph(positions, edges);
        for (int from = 0; from < n; ++from)
            for (int to = 0; to < n; ++to) {
                // Whole routes are compared, not just lengths, so the search must also settle ties
                // as the enumeration does.
                std::vector<int> expected =
                    NavigationManager::instance().findTheShortestPathByEnumeration(from, to);
                ASSERT_EQ(route(from, to), expected) << "graph " << g << ", " << from << " to " << to;
                ++compared;
                withRoute += !expected.empty();
            }
    }
    // Two empty routes agree as well, so this makes sure that more than half of the comparisons
    // had a real route.
    EXPECT_GT(withRoute, compared / 2);
}

TEST(NavigationGraph, LargeGridFindsAShortestRoute) {
    NavigationWorld w;
    // 200 waypoints, 20 × 10, linked both ways to their four neighbours: far too many paths to
    // enumerate.
    constexpr int cols = 20, rows = 10;
    std::vector<Vector3> positions;
    std::vector<std::pair<int, int>> edges;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            positions.emplace_back(c * 100.0f, 0.0f, r * 100.0f);
            // Waypoints are numbered row by row: row 2, column 3 is 2 × 20 + 3 = 43.
            const int i = r * cols + c;
            // The link to the east goes in before the link to the next row, and that order decides
            // which of the many equal routes is expected below.
            if (c + 1 < cols) edges.insert(edges.end(), {{i, i + 1}, {i + 1, i}});
            if (r + 1 < rows) edges.insert(edges.end(), {{i, i + cols}, {i + cols, i}});
        }
    w.graph(positions, edges);
    std::vector<int> r = route(0, rows * cols - 1);
    // 19 steps east and 9 steps up are 28 steps, which pass 29 waypoints.
    ASSERT_EQ(r.size(), static_cast<std::size_t>(cols + rows - 1));
    // Depth first follows each neighbour list's first entry (east) as long as it leads anywhere.
    for (int c = 0; c < cols; ++c)
        EXPECT_EQ(r[static_cast<std::size_t>(c)], c);
}

TEST(NavigationGraph, EdgesOfWaypointsEnabledBeforeTheirNeighboursRegisteredAndMissingNeighbours) {
    NavigationWorld w;
    LogCapture log;
    GameObject* a = GameObject::create("A");
    auto* pa = a->addComponent<NavigationPoint>();
    // B does not exist yet when A builds its edges.
    GameObject* b = GameObject::create("B");
    b->transform()->setPosition({0, 0, 300});
    // Switched off before the component is added, so B exists as an object but has not registered
    // as a waypoint.
    b->setActive(false);
    auto* pb = b->addComponent<NavigationPoint>();
    // One neighbour that is not registered yet and one that is null. Both are left out of the
    // edges, and a single log line covers the two.
    pa->neighborPoints = {Ref<NavigationPoint>(pb), Ref<NavigationPoint>()};
    pa->buildNeighbors();
    EXPECT_TRUE(pa->neighbors.empty());
    EXPECT_EQ(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [](const std::string& l) { return l.find("A: waypoint names a neighbour") == 0; }),
        1);
    b->setActive(true);
    pb->neighborPoints = {Ref<NavigationPoint>(pa)};
    pb->buildNeighbors();
    // A has not built its edges again, yet its link to B is in use now that B is registered.
    EXPECT_EQ(route(0, 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(route(1, 0), (std::vector<int>{1, 0}));
    // The null neighbour is still in the list, but the second build adds no further line to the
    // log.
    pa->buildNeighbors();
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) {
                                return l.find("waypoint names a neighbour") != std::string::npos;
                            }),
              1)
        << "one line per waypoint";
}

TEST(NavigationGraph, AReloadedSceneRegistersFromIndexZeroAgain) {
    NavigationWorld w;
    w.graph({{0, 0, 0}, {0, 0, 500}}, {{0, 1}, {1, 0}});
    // Just the scene is cleared here, not the manager: the old waypoints must leave the register
    // with their objects, otherwise the new ones would start at index 2 and five would be counted.
    w.world.clear();
    auto again = w.graph({{0, 0, 0}, {0, 0, 500}, {0, 0, 900}}, {{0, 1}, {1, 2}});
    EXPECT_EQ(again[0]->index, 0);
    EXPECT_EQ(NavigationManager::instance().points.size(), 3u);
    EXPECT_EQ(route(0, 2), (std::vector<int>{0, 1, 2}));
}

TEST(NavigationSettingsRoute, PingPongsAndStaysOnAOneWaypointRoute) {
    NavigationWorld w;
    // No edges are needed, since following a route uses just the positions. The height of 5 shows
    // that a target is taken at height 0.
    w.graph({{10, 5, 0}, {20, 5, 0}, {30, 5, 0}}, {});
    NavigationSettings s;
    s.points = {0, 1, 2};
    s.setPoint(0);
    EXPECT_EQ(s.target, Vector3(10, 0, 0));
    std::vector<int> visited;
    for (int i = 0; i < 6; ++i) {
        s.nextPoint();
        visited.push_back(s.pointIndex);
    }
    // The direction turns round at both ends, and an end is visited once per pass.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 1, 0, 1, 2}));
    EXPECT_EQ(s.target, Vector3(30, 0, 0));
    // 3 and -1 lie outside the route of three, so both calls leave the index at 2.
    s.setPoint(3);
    s.setPoint(-1);
    EXPECT_EQ(s.pointIndex, 2);

    NavigationSettings single;
    // The index counts places in the route, not waypoints: place 0 holds waypoint 1, whose x is
    // 20.
    single.points = {1};
    single.setPoint(0);
    single.nextPoint();
    single.nextPoint();
    EXPECT_EQ(single.pointIndex, 0);
    EXPECT_EQ(single.target, Vector3(20, 0, 0));

    // With an empty route both calls do nothing and the target keeps its zero start value.
    NavigationSettings none;
    none.setPoint(0);
    none.nextPoint();
    EXPECT_EQ(none.target, Vector3(0, 0, 0));
}

TEST(NavigationGraph, RandomRouteJoinsTwoDifferentWaypoints) {
    NavigationWorld w;
    // Without arguments the manager picks the ends itself. No waypoints give an empty route, and a
    // single one gives a route of just itself.
    EXPECT_TRUE(NavigationManager::instance().findTheShortestPath().empty());
    w.graph({{0, 0, 0}}, {});
    EXPECT_EQ(NavigationManager::instance().findTheShortestPath(), (std::vector<int>{0}));
    w.world.clear();
    w.graph({{0, 0, 0}, {0, 0, 400}}, {{0, 1}, {1, 0}});
    EXPECT_EQ(NavigationManager::instance().findTheShortestPath(), (std::vector<int>{1, 0}));
}

} // namespace
} // namespace iw::test
