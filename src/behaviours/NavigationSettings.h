#pragma once
// One patrolling vehicle's route through the waypoint graph and its place on it. The route is
// sailed back and forth: a, b, c, b, a, b, c, …
#include <vector>

#include "platform/math.h"

namespace iw {

class NavigationSettings {
public:
    /// The waypoint being sailed to, at sea level.
    Vector3 target{0.0f, 0.0f, 0.0f};
    /// Registry indices from the first to the last waypoint; empty when there is no route.
    std::vector<int> points;
    /// The current place in points.
    int pointIndex = 0;
    /// Set while the route is sailed backwards.
    bool reverse = false;

    /// Aims at the route's waypoint number `index`; nothing happens for an index off the route.
    void setPoint(int index);
    /// Advances along the route, turning round at either end. A route of one waypoint has nowhere
    /// to go: the vehicle keeps that waypoint as its target.
    void nextPoint();

private:
    void aimAtCurrentPoint();
};

} // namespace iw
