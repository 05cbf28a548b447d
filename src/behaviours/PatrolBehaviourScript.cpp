/*
 * Each enabling draws a new route. Each update moves on to the next waypoint when the target is
 * near and only then steers, so the turn towards the new waypoint begins in the same frame.
 */
#include "behaviours/PatrolBehaviourScript.h"

#include "behaviours/NavigationManager.h"
#include "platform/fields.h"
#include "platform/random.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

void PatrolBehaviourScript::visitFields(FieldVisitor& v) {
    AbstractBehaviourScript::visitFields(v);
    v.field("raycastInterval", raycastInterval);
}

float PatrolBehaviourScript::depthOrder(const WaterVehicleScript& vehicle) {
    if (!vehicle.seaVehicleParams.isSubmarin) return 0.0f;
    const float height = vehicle.position().y;
    // With a recommended depth of -20 and a height of -15 the order is -5 / 10 = -0.5; from 10
    // units off it stays at full.
    return Mathf::clamp((vehicle.seaVehicleParams.recommendedDepth - height) / fullPitchDepth, -1.0f, 1.0f);
}

void PatrolBehaviourScript::onEnable() {
    AbstractBehaviourScript::onEnable();
    navigation.points = NavigationManager::instance().findTheShortestPath();
    // With an empty route this does nothing and the target keeps its earlier value.
    navigation.setPoint(0);
    invoke("findEnemy", Random::range(raycastInterval, 2.0f * raycastInterval));
}

void PatrolBehaviourScript::update() {
    const Vector3 position = transform()->position();
    if (Vectors::distance(position, navigation.target) < arrivalDistance) navigation.nextPoint();
    // The steering rule towards the waypoint, so that the patrol really follows its route.
    roll = getRollTowardsDirection(navigation.target - position);
    if (vehicleScript && vehicleScript->seaVehicleParams.isSubmarin) pitch = depthOrder(*vehicleScript);
}

} // namespace iw
