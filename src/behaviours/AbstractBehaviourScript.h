#pragma once
// The common base of every behaviour that drives a vehicle: the control orders the vehicle core
// reads every frame, the target bookkeeping, the state machine's timer and named state, the switch
// between kinds of behaviour, the enemy detections and the steering rule.
#include <functional>
#include <string>

#include "game/TimerUtil.h"
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class LineRenderer;
class WaterVehicleScript;

class AbstractBehaviourScript : public Component {
public:
    /// Turn order; the steering rule yields [-0.8, 0.8]. Positive turns to starboard.
    float roll = 0.0f;
    /// Dive order in [-1, 1]; positive asks a submarine to rise.
    float pitch = 0.0f;
    /// Engine order in [-1, 1]; negative is astern.
    float thrust = 1.0f;
    /// The current enemy; null when there is none.
    Ref<Transform> enemyTransform;
    /// The wanted heading; its length does not matter.
    Vector3 targetDirection{0.0f, 0.0f, 0.0f};
    /// The wanted point to steer for.
    Vector3 targetPosition{0.0f, 0.0f, 0.0f};
    /// The vehicle on the same object, taken each time the behaviour is enabled.
    Ref<WaterVehicleScript> vehicleScript;
    /// One-shot timer of the state machine; a fresh one each time the behaviour is enabled.
    TimerUtil timer;
    /// A second timer, renewed on enable like `timer`; no behaviour uses it.
    TimerUtil thrustTimer;
    /// No behaviour reads it.
    float thrustDirection = 1.0f;
    /// The current state's name; empty until first set.
    std::string state;

    /// Which fighting behaviour an enemy detection switches the vehicle to.
    enum class FightingMode { Pursuit, Battle };
    /// Switches `caller`'s vehicle to a fighting behaviour (normally caller.changeBehaviorMode<T>())
    /// and returns the now active behaviour, or null.
    using ModeSwitch = std::function<AbstractBehaviourScript*(AbstractBehaviourScript& caller)>;
    /// Installed by the registration of the fighting behaviours. While a mode has no switch, the
    /// detections skip the switch itself and carry on with their other steps.
    static void setFightingModeSwitch(FightingMode mode, ModeSwitch change);

    /// Development view: when true, drawDebugLines shows its lines (off in normal play).
    static inline bool showDebugLines = false;

    // Overridable operations, in slot order.

    /// A uniform random duration in [0.5 × value, 1.5 × value].
    virtual float getRandValue(float value);
    /// Called by the vehicle core when the vehicle is destroyed. Base: destroys this component.
    virtual void doDeathAction();
    /// Called by the battle manager when a team mate nearby is hit; `enemyPosition` is the enemy
    /// nearest to that team mate, possibly null. Base: nothing.
    virtual void alarmFromTeamMate(Transform* enemyPosition);
    /// Enemy check that reschedules itself every second while the vehicle lives (timed call
    /// "findEnemy").
    virtual void findEnemy();
    /// Enemy check without rescheduling, for a caller's repeating timed call
    /// ("changeModeIfEnemyVisible").
    virtual void changeModeIfEnemyVisible();

    /// Engine hook, each time the behaviour becomes enabled: takes the vehicle on the same object
    /// and makes fresh timers. Every concrete behaviour calls it first from its own onEnable.
    void onEnable() override;
    void visitFields(FieldVisitor& v) override;

    /// Enters a state: the next startTimer in it arms afresh.
    void changeState(const std::string& newState);

    /// Switches the vehicle to a behaviour of kind T and returns it: the active one when it is
    /// already of kind T; else a component of kind T used earlier (re-enabled, keeping its fields
    /// and getting fresh timers) or a new one. This behaviour is disabled afterwards; its timed
    /// calls keep firing.
    template <class T> T* changeBehaviorMode();

    /// The steering rule: sin(angle off the bow) × ±0.8, the sign telling the side of `direction`.
    /// 0 dead ahead and dead astern, +0.8 square to starboard, -0.8 square to port.
    float getRollTowardsDirection(const Vector3& direction) const;
    float getRollTowardsTargetDirection() const;
    float getRollTowardsTargetPosition() const;
    /// Distance to the current enemy; noEnemyDistance when there is none.
    float getEnemyDistance() const;
    /// Development view only: a yellow ray along targetDirection and a red line to targetPosition
    /// from 3 units above the vehicle, each shown for debugLineDuration. No effect on play.
    void drawDebugLines();
    /// Target of the timed call "hideDebugLines": hides the lines drawDebugLines showed.
    void hideDebugLines();

    static constexpr float noEnemyDistance = 100000.0f;
    static constexpr float findEnemyInterval = 1.0f;
    static constexpr float debugLineDuration = 0.1f;

protected:
    AbstractBehaviourScript() = default;

private:
    // The vehicle's active behaviour (its behaviourScript), reached out of line so that the
    // template above does not need the vehicle's header.
    static AbstractBehaviourScript* activeBehaviourOf(const WaterVehicleScript& vehicle);
    static void setActiveBehaviourOf(WaterVehicleScript& vehicle, AbstractBehaviourScript* behaviour);
    /// Step shared by both detections in free roaming; true when the player was near.
    bool pursuePlayerIfNear();
    /// The battle step shared by both detections; true when an opponent was found.
    bool aimAtNearestOpponent();
    AbstractBehaviourScript* switchToFightingMode(FightingMode mode);
    void setDebugLine(Ref<LineRenderer>& line, const char* name, const Vector3& from, const Vector3& to,
                      const Color& color);

    Ref<LineRenderer> _targetDirectionLine;
    Ref<LineRenderer> _targetPositionLine;
};

template <class T> T* AbstractBehaviourScript::changeBehaviorMode() {
    static_assert(std::is_base_of_v<AbstractBehaviourScript, T>,
                  "behaviours derive from AbstractBehaviourScript");
    WaterVehicleScript* vehicle = vehicleScript.get();
    if (vehicle)
        if (auto* active = dynamic_cast<T*>(activeBehaviourOf(*vehicle))) return active;
    T* next = getComponent<T>();
    if (next)
        next->setEnabled(true);
    else
        next = gameObject()->template addComponent<T>();
    if (vehicle) setActiveBehaviourOf(*vehicle, next);
    // A caller that brought back its own kind is the new active behaviour and stays enabled.
    if (next != this) setEnabled(false);
    return next;
}

} // namespace iw
