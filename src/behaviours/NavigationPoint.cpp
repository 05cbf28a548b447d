/*
 * Registers the waypoint on creation and, on each enabling, turns the scene's neighbour references
 * into edges of index and distance, which the manager's searches read.
 */
#include "behaviours/NavigationPoint.h"

#include "behaviours/NavigationManager.h"
#include "platform/fields.h"
#include "platform/log.h"

namespace iw {

void NavigationPoint::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("neighborPoints", neighborPoints);
}

void NavigationPoint::awake() { index = NavigationManager::instance().addPoint(this); }

void NavigationPoint::onEnable() { buildNeighbors(); }

// Distances are measured now, so a waypoint moved later keeps its old lengths until the next
// build. A null neighbour is left out and logged once but does not clear _edgesComplete; only an
// unregistered one does.
void NavigationPoint::buildNeighbors() {
    neighbors.clear();
    _edgesComplete = true;
    bool missing = false;
    for (const Ref<NavigationPoint>& point : neighborPoints) {
        // A neighbour of the same scene may not have registered yet; the manager builds again.
        if (point && point->index < 0) _edgesComplete = false;
        if (!point) missing = true;
        if (!point || point->index < 0) continue;
        neighbors.push_back(
            {point->index, Vectors::distance(transform()->position(), point->transform()->position())});
    }
    if (missing && !_reportedMissing) {
        _reportedMissing = true;
        Debug::log(gameObject()->name() + ": waypoint names a neighbour that does not exist");
    }
}

} // namespace iw
