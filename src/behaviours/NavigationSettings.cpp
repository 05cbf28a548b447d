/*
 * Moves a vehicle's place along its route and, after each move, copies that waypoint's position
 * into the target.
 */
#include "behaviours/NavigationSettings.h"

#include "behaviours/NavigationManager.h"
#include "behaviours/NavigationPoint.h"

namespace iw {

void NavigationSettings::setPoint(int index) {
    if (index < 0 || points.empty() || index >= static_cast<int>(points.size())) return;
    pointIndex = index;
    aimAtCurrentPoint();
}

// On a route of three the places run 0, 1, 2, 1, 0, 1, so an end is not repeated when turning. The
// guard keeps both last - 1 and 1 inside the route.
void NavigationSettings::nextPoint() {
    if (points.size() < 2) return;
    const int last = static_cast<int>(points.size()) - 1;
    if (reverse) {
        if (pointIndex > 0) {
            --pointIndex;
        } else {
            pointIndex = 1;
            reverse = false;
        }
    } else if (pointIndex >= last) {
        pointIndex = last - 1;
        reverse = true;
    } else {
        ++pointIndex;
    }
    aimAtCurrentPoint();
}

// Both callers bring pointIndex within the route first, as it is used here without a test.
void NavigationSettings::aimAtCurrentPoint() {
    const std::vector<Ref<NavigationPoint>>& registry = NavigationManager::instance().points;
    const int index = points[static_cast<std::size_t>(pointIndex)];
    if (index < 0 || index >= static_cast<int>(registry.size())) return;
    // A waypoint gone with its scene leaves the target where it was.
    const NavigationPoint* waypoint = registry[static_cast<std::size_t>(index)].get();
    if (!waypoint) return;
    target = waypoint->transform()->position();
    target.y = 0.0f;
}

} // namespace iw
