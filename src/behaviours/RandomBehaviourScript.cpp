/*
 * Roams by a state machine in which update runs the step for the current state name. A step sets
 * its orders when its timer starts, then watches the timer, barrier contact or arrival to choose
 * the next state. The usual cycle is wait, forward, a turn and forward again, with a run astern
 * after contact that also ends in a turn.
 */
#include "behaviours/RandomBehaviourScript.h"

#include "behaviours/BattleBehaviourScript.h"
#include "game/GameManager.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
constexpr float kTurnDraw = 1.5f;
constexpr float kSlowThrustMin = 0.6f;
constexpr float kSlowThrustMax = 0.7f;
constexpr float kBackThrustOnBarrier = -1.0f;
constexpr float kBackThrust = -0.8f;

bool inBattle() { return GameManager::instance().gameType == GameManager::GameType::BATTLE; }
} // namespace

void RandomBehaviourScript::visitFields(FieldVisitor& v) {
    AbstractBehaviourScript::visitFields(v);
    v.field("isPassive", isPassive);
    v.field("raycastLength", raycastLength);
}

void RandomBehaviourScript::onEnable() {
    AbstractBehaviourScript::onEnable();
    targetDirection = transform()->forward();
    // A submarine back from a fight holds the depth it has rather than going on diving or rising.
    pitch = 0.0f;
    if (compareTag("Neutral")) isPassive = true;
    invokeRepeating("changeModeIfEnemyVisible", inBattle() ? battleFirstCheckDelay : firstCheckDelay,
                    checkInterval);
}

// Stretches the wait, run and turn times of passive vehicles; backStep passes its duration without
// this call, so their run astern is no longer than others'.
float RandomBehaviourScript::getRandValue(float value) {
    return AbstractBehaviourScript::getRandValue(value) * (isPassive ? passiveFactor : 1.0f);
}

void RandomBehaviourScript::turnLeftOrRight() {
    changeState(Random::range(-kTurnDraw, kTurnDraw) > 0.0f ? "right" : "left");
}

// Clearing the flag makes one contact cost health once; left set, it would be charged again at the
// next call.
bool RandomBehaviourScript::changeStateIfOnBarier(const std::string& stateToChange) {
    if (!vehicleScript || !vehicleScript->isOnBarrier) return false;
    changeState(stateToChange);
    vehicleScript->health -= barrierDamage;
    vehicleScript->isOnBarrier = false;
    return true;
}

// The ray starts ahead of the vehicle but the distance counts from its position, so a hit 20 units
// along a ray cast straight ahead gives 35.
float RandomBehaviourScript::getFreeMoveDistance(const Vector3& direction) const {
    const Vector3 position = transform()->position();
    const Vector3 origin = position + transform()->forward() * rayStartAhead;
    const int everythingButWater = LayerMask::everything & ~LayerMask::getMask({"Water"});
    RaycastHit hit;
    if (Physics::raycast(origin, direction, hit, raycastLength, everythingButWater,
                         QueryTriggerInteraction::Ignore))
        return Vectors::distance(position, hit.point);
    return raycastLength;
}

void RandomBehaviourScript::update() {
    if (state == "wait")
        waitStep();
    else if (state == "forward")
        forwardStep();
    else if (state == "back")
        backStep();
    else if (state == "right" || state == "left")
        turnStep(state == "right");
    else
        changeState("wait");
}

void RandomBehaviourScript::waitStep() {
    if (timer.startTimer(getRandValue(waitDuration))) {
        thrust = 0.0f;
        roll = 0.0f;
    }
    if (timer.isTimeFinished()) changeState("forward");
    drawDebugLines();
}

void RandomBehaviourScript::forwardStep() {
    const Vector3 position = transform()->position();
    if (timer.startTimer(getRandValue(runDuration))) {
        thrust = 1.0f;
        roll = 0.0f;
        const Vector3 ahead = transform()->forward();
        const float freeWater = getFreeMoveDistance(ahead);
        targetPosition = position + ahead * freeWater;
        // The thresholds overlap: 30 units of free water start a turn and also set the slow
        // thrust, while 80 only slow the run.
        if (freeWater < backOffDistance)
            changeState("back");
        else if (freeWater < turnAwayDistance)
            turnLeftOrRight();
        if (freeWater < slowDownDistance) thrust = Random::range(kSlowThrustMin, kSlowThrustMax);
    }
    // The target is where the free water ended when the run began, so a straight run with 80 units
    // ahead turns after about 70.
    if (Vectors::distance(position, targetPosition) < arrivalDistance) turnLeftOrRight();
    // Checked after arrival, so that a contact replaces a turn chosen just above with the run
    // astern.
    if (changeStateIfOnBarier("back")) return;
    if (timer.isTimeFinished()) {
        turnLeftOrRight();
        if (inBattle()) {
            changeBehaviorMode<BattleBehaviourScript>();
            changeState("pursuit");
        }
    }
    drawDebugLines();
}

void RandomBehaviourScript::backStep() {
    if (timer.startTimer(backDuration)) {
        thrust = kBackThrustOnBarrier;
        roll = 0.0f;
    }
    thrust = vehicleScript && vehicleScript->isOnBarrier ? kBackThrustOnBarrier : kBackThrust;
    if (timer.isTimeFinished()) {
        // A contact during the run astern costs no health and only selects the stronger thrust. It
        // is cleared before the turn, which would otherwise go straight back astern and charge the
        // damage.
        if (vehicleScript) vehicleScript->isOnBarrier = false;
        turnLeftOrRight();
    }
    drawDebugLines();
}

void RandomBehaviourScript::turnStep(bool right) {
    if (timer.startTimer(getRandValue(turnDuration))) {
        const Vector3 side = right ? transform()->right() : -transform()->right();
        // The base version is called directly so that the passive factor, meant for durations,
        // does not widen the jitter. At the aim distance of 500 an offset of 0.01 moves the target
        // by 5 units.
        const Vector3 jitter(AbstractBehaviourScript::getRandValue(turnJitter), 0.0f,
                             AbstractBehaviourScript::getRandValue(turnJitter));
        targetPosition = transform()->position() + (side + jitter) * turnAimDistance;
        thrust = turnThrust;
    }
    // The aim point stays fixed for the whole turn, while the helm is worked out afresh each frame
    // as the heading changes.
    roll = getRollTowardsTargetPosition();
    if (changeStateIfOnBarier("back")) return;
    if (timer.isTimeFinished()) changeState("forward");
    drawDebugLines();
}

} // namespace iw
