#pragma once
// A waypoint of the patrol graph: it registers with the shared navigation manager and lists the
// waypoints reachable from it (one-way edges; a two-way link is listed on both waypoints).
#include <vector>

#include "platform/engine.h"

namespace iw {

class NavigationPoint : public Component {
public:
    /// One edge: the neighbour's registry index and the distance to it when the edge was built.
    struct Neighbor {
        int index = -1;
        float distance = 0.0f;
    };

    /// The waypoints reachable directly from this one. Set in the scene.
    std::vector<Ref<NavigationPoint>> neighborPoints;
    /// Its index in the manager's registry; -1 until it has registered.
    int index = -1;
    /// The edges, built from neighborPoints.
    std::vector<Neighbor> neighbors;

    /// When created: registers with the manager.
    void awake() override;
    /// Each time it is enabled: builds the edges.
    void onEnable() override;
    void visitFields(FieldVisitor& v) override;

    /// Builds the edges from neighborPoints. A neighbour that is missing or not registered yet is
    /// left out and logged once; edgesComplete() then stays false so that the manager can build
    /// them again once every waypoint has registered.
    void buildNeighbors();
    bool edgesComplete() const { return _edgesComplete; }

private:
    bool _edgesComplete = false;
    bool _reportedMissing = false;
};

} // namespace iw
