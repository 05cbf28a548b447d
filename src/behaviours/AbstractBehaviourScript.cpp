/*
 * Gives vehicle behaviours their shared groundwork: enemy detection, mode switching, timed states
 * and steering. In a FREE game detection measures the distance to the player's published position;
 * in a BATTLE it asks the battle manager for an opponent. Both then go through switch functions
 * installed beforehand, so this code needs no concrete fighting class. A switch normally hands
 * control to another component on the same vehicle, which has its own state and target.
 */
#include "behaviours/AbstractBehaviourScript.h"

#include <array>
#include <cmath>

#include "battle/BattleManager.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "platform/fields.h"
#include "platform/random.h"
#include "platform/render.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kMaxRoll = 0.8f;
constexpr float kRandSpread = 0.5f;
constexpr float kDebugLineHeight = 3.0f;
constexpr float kDebugRayLength = 1000.0f;
constexpr float kDebugLineWidth = 0.3f;
// Must equal the name the fighting state machine tests for, since states are compared as strings.
constexpr const char* kPursuitState = "pursuit";

// Indexed by the numeric value of FightingMode, so a further mode needs a longer array. The local
// static is built on the first call, however early that comes.
std::array<AbstractBehaviourScript::ModeSwitch, 2>& fightingModeSwitches() {
    static std::array<AbstractBehaviourScript::ModeSwitch, 2> switches;
    return switches;
}

} // namespace

void AbstractBehaviourScript::setFightingModeSwitch(FightingMode mode, ModeSwitch change) {
    fightingModeSwitches()[static_cast<std::size_t>(mode)] = std::move(change);
}

AbstractBehaviourScript* AbstractBehaviourScript::switchToFightingMode(FightingMode mode) {
    const ModeSwitch& change = fightingModeSwitches()[static_cast<std::size_t>(mode)];
    return change ? change(*this) : nullptr;
}

AbstractBehaviourScript* AbstractBehaviourScript::activeBehaviourOf(const WaterVehicleScript& vehicle) {
    return vehicle.behaviourScript.get();
}

void AbstractBehaviourScript::setActiveBehaviourOf(WaterVehicleScript& vehicle,
                                                   AbstractBehaviourScript* behaviour) {
    vehicle.behaviourScript = behaviour;
}

// Fresh timers keep an old countdown from running on after a re-enable. The state name is not
// cleared, so the behaviour resumes in the state it left and arms its timer anew.
void AbstractBehaviourScript::onEnable() {
    vehicleScript = getComponent<WaterVehicleScript>();
    timer = TimerUtil();
    thrustTimer = TimerUtil();
}

void AbstractBehaviourScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("roll", roll);
    v.field("pitch", pitch);
    v.field("thrust", thrust);
    v.field("thrustDirection", thrustDirection);
    v.field("state", state);
}

void AbstractBehaviourScript::changeState(const std::string& newState) {
    state = newState;
    timer.reset();
}

float AbstractBehaviourScript::getRandValue(float value) {
    // A value of 30 gives 15 to 45.
    return Random::range(value - value * kRandSpread, value * kRandSpread + value);
}

void AbstractBehaviourScript::doDeathAction() { Object::destroy(this); }

void AbstractBehaviourScript::alarmFromTeamMate(Transform* enemyPosition) {}

bool AbstractBehaviourScript::pursuePlayerIfNear() {
    if (GameManager::instance().gameType != GameManager::GameType::FREE || !vehicleScript) return false;
    float distance = Vectors::distance(vehicleScript->position(), Registry::playerCurrentPosition);
    // A distance exactly equal to the radius still counts as near.
    if (distance > vehicleScript->seaVehicleParams.enemyFindRadius) return false;
    switchToFightingMode(FightingMode::Pursuit);
    changeState(kPursuitState);
    return true;
}

bool AbstractBehaviourScript::aimAtNearestOpponent() {
    enemyTransform = BattleManager::instance().getNearestEnemyTransform(vehicleScript.get(), false);
    if (!enemyTransform) return false;
    // The behaviour switched to normally has its own enemyTransform, so the opponent found here is
    // copied over.
    if (AbstractBehaviourScript* battle = switchToFightingMode(FightingMode::Battle))
        battle->enemyTransform = enemyTransform;
    return true;
}

void AbstractBehaviourScript::findEnemy() {
    // Returning here skips the invoke below, so finding the player ends the polling; in a battle
    // it goes on even after an opponent is found.
    if (pursuePlayerIfNear()) return;
    if (GameManager::instance().gameType == GameManager::GameType::BATTLE && vehicleScript)
        aimAtNearestOpponent();
    if (vehicleScript && vehicleScript->health > 0) invoke("findEnemy", findEnemyInterval);
}

void AbstractBehaviourScript::changeModeIfEnemyVisible() {
    if (pursuePlayerIfNear()) return;
    if (GameManager::instance().gameType != GameManager::GameType::BATTLE || !vehicleScript) return;
    if (aimAtNearestOpponent()) changeState(kPursuitState);
}

float AbstractBehaviourScript::getRollTowardsDirection(const Vector3& direction) const {
    const Transform* hull = transform();
    float offBow = Vectors::angle(hull->forward(), direction) * kDegreesToRadians;
    float offStarboard = Vectors::angle(hull->right(), direction) * kDegreesToRadians;
    // The sine gives the strength and this sign the side. At 30 degrees to starboard the angle off
    // the right axis is 60, its cosine 0.5 picks +0.8, and 0.5 × 0.8 gives 0.4; 30 degrees to port
    // gives -0.4.
    float side = std::cos(offStarboard) >= 0.0f ? kMaxRoll : -kMaxRoll;
    return std::sin(offBow) * side;
}

float AbstractBehaviourScript::getRollTowardsTargetDirection() const {
    return getRollTowardsDirection(targetDirection);
}

float AbstractBehaviourScript::getRollTowardsTargetPosition() const {
    return getRollTowardsDirection(Vectors::normalized(targetPosition - transform()->position()));
}

float AbstractBehaviourScript::getEnemyDistance() const {
    // This large value makes a missing enemy count as out of range for any find radius up to
    // 100000.
    if (!enemyTransform) return noEnemyDistance;
    return Vectors::distance(enemyTransform->position(), transform()->position());
}

void AbstractBehaviourScript::drawDebugLines() {
    if (!showDebugLines) return;
    Vector3 origin = transform()->position() + Vec3::up * kDebugLineHeight;
    setDebugLine(_targetDirectionLine, "DebugTargetDirection", origin,
                 origin + targetDirection * kDebugRayLength, Color::yellow());
    setDebugLine(_targetPositionLine, "DebugTargetPosition", origin, targetPosition, Color::red());
    // Each call postpones the hiding, so the lines vanish 0.1 seconds after the last call.
    cancelInvoke("hideDebugLines");
    invoke("hideDebugLines", debugLineDuration);
}

void AbstractBehaviourScript::setDebugLine(Ref<LineRenderer>& line, const char* name, const Vector3& from,
                                           const Vector3& to, const Color& color) {
    // The line is made once on a child object and reused; hiding only deactivates that child.
    if (!line) {
        GameObject* holder = GameObject::create(name);
        holder->transform()->setParent(transform());
        line = holder->addComponent<LineRenderer>();
        line->startWidth = line->endWidth = kDebugLineWidth;
    }
    line->startColor = line->endColor = color;
    line->setPositions({from, to});
    line->gameObject()->setActive(true);
}

void AbstractBehaviourScript::hideDebugLines() {
    for (Ref<LineRenderer>* line : {&_targetDirectionLine, &_targetPositionLine})
        if (*line) (*line)->gameObject()->setActive(false);
}

} // namespace iw
