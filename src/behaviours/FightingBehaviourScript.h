#pragma once
// The state machine shared by the two fighting behaviours of a computer vehicle: approach the
// enemy at a speed that depends on its distance with the guns firing, now and then slow down to
// fire one torpedo, draw a rocket lottery on the vehicle's rocket rhythm, and back away from
// barriers. The two kinds differ in their torpedo and rocket thresholds and in what they do when
// the enemy is out of range.
#include "behaviours/AbstractBehaviourScript.h"

namespace iw {

class FightingBehaviourScript : public AbstractBehaviourScript {
public:
    /// Seconds between two target updates.
    float targetUpdateInterval = 3.0f;

    /// Base step, then: the wanted heading is the bow's, a target update at once, and the
    /// repeating target update and rocket lottery.
    void onEnable() override;
    /// The state machine; see the states' steps.
    void update() override;
    void visitFields(FieldVisitor& v) override;
    /// A team mate under fire: its nearest enemy (possibly none) becomes this vehicle's enemy.
    void alarmFromTeamMate(Transform* enemyPosition) override;

    /// Timed call "updateTargetPosition": the nearest opponent inside the find radius, leaving out
    /// submarines deep under water; with none, back to roaming.
    void updateTargetPosition();
    /// Timed call "releaseRocket": fires a rocket when a draw in [0, 100] is at most the rocket
    /// threshold.
    void releaseRocket();
    /// Orders every gun to fire (or to stop) at the enemy; with no enemy nothing changes.
    void activateGuns(bool active);
    /// Aims at the enemy, off by up to `randomization` on x and z; with no enemy, straight ahead.
    void setRandomizedTargetDirection(float randomization);
    /// At the end of a state: a torpedo by lottery, else the state the enemy's distance asks for.
    void shootTorpedoOrChangeState();
    /// "nearPursuit" inside 0.6 of the find radius, "pursuit" inside it, else the out-of-range action.
    void changeStateBasedOnTargetDistance();

    /// Draws a torpedo below this (of torpedoDraw).
    float torpedoThreshold() const { return _torpedoThreshold; }
    /// Fires a rocket at or below this (of rocketDraw).
    float rocketThreshold() const { return _rocketThreshold; }

    static constexpr float torpedoDraw = 100.5f;
    static constexpr float rocketDraw = 100.0f;
    static constexpr float nearShare = 0.6f;
    static constexpr float barrierDamage = 1.5f;
    static constexpr float nearDuration = 30.0f;
    static constexpr float pursuitDuration = 40.0f;
    static constexpr float distanceDuration = 30.0f;
    static constexpr float torpedoDuration = 10.0f;
    static constexpr float forwardDuration = 45.0f;
    static constexpr float backDuration = 13.0f;
    static constexpr float nearThrust = 0.2f;
    static constexpr float pursuitThrust = 0.75f;
    static constexpr float distanceThrust = 1.0f;
    static constexpr float torpedoThrust = 0.5f;
    static constexpr float forwardThrust = 0.8f;
    static constexpr float backThrust = -0.7f;
    static constexpr float nearRandomization = 1.0f;
    static constexpr float pursuitRandomization = 0.3f;
    static constexpr float distanceRandomization = 0.01f;
    static constexpr float backAimDistance = 500.0f;
    /// Guns aim this far above the enemy's position.
    static constexpr float gunAimHeight = 2.0f;

protected:
    FightingBehaviourScript(float torpedoThreshold, float rocketThreshold)
        : _torpedoThreshold(torpedoThreshold), _rocketThreshold(rocketThreshold) {}
    /// What the vehicle does when the enemy is at or beyond the find radius at a decision point.
    virtual void outOfRangeAction() = 0;

private:
    /// A barrier contact outside "back": costs health and backs off; true when it did.
    bool backOffBarrier();
    void chaseStep(float duration, float randomization, float chaseThrust);
    void distanceStep();
    void torpedoStep();
    void forwardStep();
    void backStep();
    void holdDepth();
    float findRadius() const;
    // The vehicle's weapon operations (FightingBehaviourFire.cpp).
    void orderGuns(bool shoot, const Vector3& aim);
    void fireTorpedo();
    void fireRocket();

    float _torpedoThreshold;
    float _rocketThreshold;
};

} // namespace iw
