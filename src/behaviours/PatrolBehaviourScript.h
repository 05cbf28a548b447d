#pragma once
// A computer vehicle sailing back and forth along a route through the waypoint graph, at full
// speed, steering for the next waypoint with the shared steering rule; submarines keep their
// cruising depth. An enemy check every second hands the vehicle to a fighting behaviour.
#include "behaviours/AbstractBehaviourScript.h"
#include "behaviours/NavigationSettings.h"

namespace iw {

class PatrolBehaviourScript : public AbstractBehaviourScript {
public:
    /// The route and the place on it.
    NavigationSettings navigation;
    /// The first enemy check comes after a random delay in [raycastInterval, 2 × raycastInterval].
    float raycastInterval = 2.0f;

    /// Base step, then a route between two random waypoints, aimed at its first waypoint, and the
    /// first enemy check.
    void onEnable() override;
    /// Advances along the route near a waypoint, steers for it and, for submarines, holds depth.
    void update() override;
    void visitFields(FieldVisitor& v) override;

    /// A waypoint this near counts as reached.
    static constexpr float arrivalDistance = 200.0f;
    /// Depth difference at which the dive order is full.
    static constexpr float fullPitchDepth = 10.0f;

    /// The dive order that brings a submarine to its recommended depth (0 for surface ships).
    static float depthOrder(const WaterVehicleScript& vehicle);
};

} // namespace iw
