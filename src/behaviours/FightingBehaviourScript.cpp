/*
 * Runs a computer vehicle's fight as a state machine held in a string. Each update runs at most
 * one state's step; the step arms the shared timer on entry, sets the control orders, and picks
 * the next state once the time is up. Repeating timed calls beside it refresh the enemy and draw
 * for rockets. Losing the enemy at a refresh hands the vehicle to the roaming behaviour.
 */
#include "behaviours/FightingBehaviourScript.h"

#include "battle/BattleManager.h"
#include "behaviours/RandomBehaviourScript.h"
#include "platform/fields.h"
#include "platform/random.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
constexpr float kSideDraw = 1.5f;
// Pitch reaches its limit at this height error. With a recommended depth of -20 and a height of
// -15, the result is -0.5, a half dive.
constexpr float kFullPitchDepth = 10.0f;
} // namespace

void FightingBehaviourScript::visitFields(FieldVisitor& v) {
    AbstractBehaviourScript::visitFields(v);
    v.field("targetUpdateInterval", targetUpdateInterval);
}

void FightingBehaviourScript::onEnable() {
    // Must come first: it sets vehicleScript, which the target update and the rocket rhythm below
    // use.
    AbstractBehaviourScript::onEnable();
    targetDirection = transform()->forward();
    // Called directly because the repeating call first fires only after a full interval.
    updateTargetPosition();
    invokeRepeating("updateTargetPosition", targetUpdateInterval, targetUpdateInterval);
    if (vehicleScript) {
        const float rhythm = vehicleScript->weapons.rocketLoadingInterval;
        invokeRepeating("releaseRocket", rhythm, rhythm);
    }
}

// The alarm's target holds only until the next updateTargetPosition, which overwrites it; a null
// alarm clears the current enemy.
void FightingBehaviourScript::alarmFromTeamMate(Transform* enemyPosition) { enemyTransform = enemyPosition; }

float FightingBehaviourScript::findRadius() const {
    return vehicleScript ? vehicleScript->seaVehicleParams.enemyFindRadius : 0.0f;
}

void FightingBehaviourScript::updateTargetPosition() {
    enemyTransform = BattleManager::instance().getNearestEnemyTransform(vehicleScript.get(), true);
    if (!enemyTransform) changeBehaviorMode<RandomBehaviourScript>();
}

void FightingBehaviourScript::releaseRocket() {
    // A threshold of 11 fires on about 11 of 100 draws.
    if (Random::range(0.0f, rocketDraw) <= _rocketThreshold) fireRocket();
}

void FightingBehaviourScript::activateGuns(bool active) {
    if (!enemyTransform || !vehicleScript) return;
    orderGuns(active, enemyTransform->position() + Vec3::up * gunAimHeight);
}

void FightingBehaviourScript::setRandomizedTargetDirection(float randomization) {
    if (!enemyTransform) {
        targetDirection = transform()->forward();
        return;
    }
    // The offset is added to a unit vector, so it sets an angle. With the enemy along +x, a z
    // offset of 1 turns the heading by 45 degrees, one of 0.3 by about 17. The sum is not
    // normalized, as steering uses only its direction.
    const Vector3 offset(Random::range(0.0f, randomization), 0.0f, Random::range(0.0f, randomization));
    targetDirection = Vectors::normalized(enemyTransform->position() - transform()->position()) + offset;
}

void FightingBehaviourScript::shootTorpedoOrChangeState() {
    if (Random::range(0.0f, torpedoDraw) < _torpedoThreshold)
        changeState("torpedo");
    else
        changeStateBasedOnTargetDistance();
}

// With a find radius of 100, a distance below 60 gives "nearPursuit", 60 up to but not including
// 100 gives "pursuit", and 100 or more goes to the subclass.
void FightingBehaviourScript::changeStateBasedOnTargetDistance() {
    const float distance = getEnemyDistance();
    const float radius = findRadius();
    if (distance < nearShare * radius)
        changeState("nearPursuit");
    else if (distance < radius)
        changeState("pursuit");
    else
        outOfRangeAction();
}

bool FightingBehaviourScript::backOffBarrier() {
    if (!vehicleScript || !vehicleScript->isOnBarrier || state == "back") return false;
    // Clearing the flag makes one contact cost health once. The "back" test keeps contacts during
    // the retreat from restarting it.
    vehicleScript->isOnBarrier = false;
    vehicleScript->health -= barrierDamage;
    changeState("back");
    return true;
}

void FightingBehaviourScript::holdDepth() {
    if (!vehicleScript || !vehicleScript->seaVehicleParams.isSubmarin) return;
    const float height = transform()->position().y;
    pitch = Mathf::clamp((vehicleScript->seaVehicleParams.recommendedDepth - height) / kFullPitchDepth, -1.0f,
                         1.0f);
}

// A state change takes effect on the next update. An empty or unknown state name falls through to
// "pursuit".
void FightingBehaviourScript::update() {
    if (backOffBarrier()) return;
    if (state == "nearPursuit")
        chaseStep(nearDuration, nearRandomization, nearThrust);
    else if (state == "pursuit")
        chaseStep(pursuitDuration, pursuitRandomization, pursuitThrust);
    else if (state == "distancePursuit")
        distanceStep();
    else if (state == "torpedo")
        torpedoStep();
    else if (state == "forward")
        forwardStep();
    else if (state == "back")
        backStep();
    else
        changeState("pursuit");
    drawDebugLines();
}

void FightingBehaviourScript::chaseStep(float duration, float randomization, float chaseThrust) {
    // The heading is drawn once per entry and then held, so the vehicle does not track the enemy
    // between draws. The guns do, as activateGuns reads the enemy's position on every update.
    if (timer.startTimer(getRandValue(duration))) setRandomizedTargetDirection(randomization);
    activateGuns(true);
    thrust = chaseThrust;
    roll = getRollTowardsTargetDirection();
    holdDepth();
    if (timer.isTimeFinished()) {
        activateGuns(false);
        shootTorpedoOrChangeState();
    }
}

void FightingBehaviourScript::distanceStep() {
    if (timer.startTimer(getRandValue(distanceDuration))) setRandomizedTargetDirection(distanceRandomization);
    thrust = distanceThrust;
    roll = getRollTowardsTargetDirection();
    if (timer.isTimeFinished()) shootTorpedoOrChangeState();
}

void FightingBehaviourScript::torpedoStep() {
    // Firing only when the timer is armed limits each visit to one torpedo. Roll is not set here,
    // so the previous order stays in force.
    if (timer.startTimer(getRandValue(torpedoDuration))) fireTorpedo();
    thrust = torpedoThrust;
    if (timer.isTimeFinished()) changeStateBasedOnTargetDistance();
}

void FightingBehaviourScript::forwardStep() {
    // Keeps the bow's heading from the moment of entry, so the vehicle runs straight on after
    // backing off before it chases again.
    if (timer.startTimer(forwardDuration)) targetDirection = transform()->forward();
    thrust = forwardThrust;
    roll = getRollTowardsTargetDirection();
    activateGuns(true);
    if (timer.isTimeFinished()) {
        activateGuns(false);
        changeState("pursuit");
    }
}

void FightingBehaviourScript::backStep() {
    if (timer.startTimer(backDuration)) {
        const Vector3 side = transform()->right() * backAimDistance;
        // Only the sign of the draw matters, giving starboard or port an even chance. The point is
        // fixed on entry, so the side cannot flip during the retreat.
        targetPosition =
            transform()->position() + (Random::range(-kSideDraw, kSideDraw) > 0.0f ? side : -side);
    }
    thrust = backThrust;
    roll = getRollTowardsTargetPosition();
    if (timer.isTimeFinished()) changeState("forward");
}

} // namespace iw
