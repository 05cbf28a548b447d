#pragma once
// The roaming of a computer vehicle with no enemy to fight: short stops, long runs ahead that a
// look-ahead ray cuts short near land or obstacles, turns to a random side, and a run astern after
// touching a barrier. A repeating enemy check hands the vehicle to a fighting behaviour; in a battle
// every run also ends with an attempt at the battle behaviour. Neutral traffic is passive: every
// randomised duration lasts three times as long.
#include "behaviours/AbstractBehaviourScript.h"

namespace iw {

class RandomBehaviourScript : public AbstractBehaviourScript {
public:
    /// Set when enabled on a vehicle tagged "Neutral".
    bool isPassive = false;
    /// Look-ahead of the free-water ray, in world units.
    float raycastLength = 200.0f;

    /// Base step, then: the wanted heading is the bow's, no dive order (a submarine holds its
    /// depth while roaming), passivity from the tag, and the repeating
    /// enemy check (first after 20 s in a battle, 2 s otherwise; then every 5 s).
    void onEnable() override;
    /// The state machine: "wait", "forward", "back", "left"/"right"; anything else becomes "wait".
    void update() override;
    void visitFields(FieldVisitor& v) override;

    /// The base duration, tripled when passive.
    float getRandValue(float value) override;
    /// "right" or "left" at random.
    void turnLeftOrRight();
    /// After a barrier contact: enters `stateToChange`, costs barrierDamage health and clears the
    /// contact; true when it did.
    bool changeStateIfOnBarier(const std::string& stateToChange);
    /// The free water ahead along `direction`, measured from the vehicle (raycastLength when clear).
    float getFreeMoveDistance(const Vector3& direction) const;

    static constexpr float battleFirstCheckDelay = 20.0f;
    static constexpr float firstCheckDelay = 2.0f;
    static constexpr float checkInterval = 5.0f;
    static constexpr float passiveFactor = 3.0f;
    static constexpr float barrierDamage = 1.5f;
    static constexpr float waitDuration = 3.0f;
    static constexpr float runDuration = 55.0f;
    static constexpr float backDuration = 17.0f;
    static constexpr float turnDuration = 25.0f;
    static constexpr float turnJitter = 0.01f;
    static constexpr float turnAimDistance = 500.0f;
    static constexpr float turnThrust = 0.5f;
    /// The ray starts this far ahead of the vehicle's position.
    static constexpr float rayStartAhead = 15.0f;
    /// Free water below which a run backs off, turns at once, or slows down.
    static constexpr float backOffDistance = 10.0f;
    static constexpr float turnAwayDistance = 50.0f;
    static constexpr float slowDownDistance = 100.0f;
    static constexpr float arrivalDistance = 10.0f;

private:
    void waitStep();
    void forwardStep();
    void backStep();
    void turnStep(bool right);
};

} // namespace iw
