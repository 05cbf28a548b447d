/*
 * Moves a submarine each physics step. After the base step, a hull with health left gets the sum
 * of its helm, pitch, thrust, buoyancy, wave and stabiliser terms, applied once; otherwise it
 * sinks. The pitch order feeds two smoothed values, one pushing the hull vertically and one
 * tilting it, and speed, depth and slope decide how much each receives.
 */
#include "vehicles/SubmarineScript.h"

#include <cmath>

#include "platform/physics.h"
#include "platform/time.h"

namespace iw {

void SubmarineScript::SubmarineParams::visitFields(FieldVisitor& v) {
    v.field("maxUpOrDownValue", maxUpOrDownValue);
}

void SubmarineScript::visitFields(FieldVisitor& v) {
    WaterVehicleScript::visitFields(v);
    v.field("submarineVehicleParams", submarineVehicleParams);
}

void SubmarineScript::fixedUpdate() {
    WaterVehicleScript::fixedUpdate();
    Rigidbody* body = rigidbody();
    if (!body) return;
    if (health <= 0.0f) {
        sink();
        return;
    }
    const float mass = body->mass();
    const Vector3 gravity = Physics::gravity();
    const SeaVehicleParams& p = seaVehicleParams;
    Vector3 force = Vec3::zero;
    Vector3 torque = Vec3::zero;
    if (currentRoll != 0.0f) torque += up() * mass * currentRoll * p.turnValue;
    // Must come before the next two lines, which use the smoothed pitch values it updates.
    setupVecticalTorqueAndForce();
    torque += right() * mass * currentPitchForVerticalTorque * (-p.turnValue) * verticalFactor;
    force += Vec3::up * p.turnValue * currentPitchForVerticalThrust * mass * verticalFactor;
    force += forward() * p.engine * currentThrust;
    force += buoyancy(mass, gravity);
    force += getWaveInfluenceForce();
    torque += getWaveInfluenceTorque();
    torque += getStabilizatorTorque(mass / stabilizerMassDivisor);
    body->addForce(force, ForceMode::Force);
    body->addTorque(torque, ForceMode::Force);
}

void SubmarineScript::sink() {
    Rigidbody& body = *rigidbody();
    Transform* point = points.centerOfMass.get();
    const Vector3 origin = point ? point->position() : position();
    const Vector3 ahead = point ? point->forward() : forward();
    // Pulling ahead of the centre of mass tips the bow down as well as adding weight. Without a
    // centre of mass point the hull's own pose serves.
    body.addForceAtPosition(Physics::gravity() * body.mass() * sinkingForceFactor,
                            origin + sinkingBowDistance * ahead, ForceMode::Force);
    seaVehicleParams.engine = 0.0f;
    // The pull above repeats every step, but removal is requested once.
    if (_sinkingStarted) return;
    _sinkingStarted = true;
    destrotSelf(destructionDelay, true);
}

Vector3 SubmarineScript::buoyancy(float mass, const Vector3& gravity) const {
    const float h = centerOfMassHeight();
    if (h < 0.0f) return -gravity * mass;
    // Support fades linearly from full weight at height 0 to none at surfaceBand; halfway up it
    // carries half the weight. Both ends meet the neighbouring cases without a jump.
    if (h < surfaceBand) return -gravity * mass * (surfaceBand - h) * (1.0f / surfaceBand);
    return Vec3::zero;
}

void SubmarineScript::setupVecticalTorqueAndForce() {
    const float p = currentPitch;
    const bool nearSurface = isNotDeepInTheWater();
    float thrustTarget = p;
    // At low speed the whole order becomes vertical push and none becomes tilt. Under way the
    // order tilts the hull, and only near the surface does a share of it still push.
    float torqueTarget = 0.0f;
    if (horizontalSpeed() > underWaySpeed) {
        thrustTarget = nearSurface ? surfaceThrustShare * p : 0.0f;
        torqueTarget = p;
    }
    // These two checks must follow the speed case, because they override the tilt it chose.
    if (nearSurface && p > 0.0f) torqueTarget = 0.0f;
    // The y of the unit forward vector is the sine of the bow's slope; its absolute value makes
    // the limit hold nose up and nose down alike.
    if (std::fabs(forward().y) > submarineVehicleParams.maxUpOrDownValue) torqueTarget = 0.0f;
    const float dt = Time::fixedDeltaTime();
    const float rate = seaVehicleParams.verticalTurnChangeValue * dt;
    // Both values ease towards their targets, so a target cut to 0 fades out over several steps
    // instead of jerking the hull.
    currentPitchForVerticalThrust =
        Mathf::lerp(currentPitchForVerticalThrust, thrustTarget, rate * thrustRate);
    currentPitchForVerticalTorque =
        Mathf::lerp(currentPitchForVerticalTorque, torqueTarget, rate * torqueRate);
}

} // namespace iw
