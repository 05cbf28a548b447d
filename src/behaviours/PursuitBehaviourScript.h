#pragma once
// The fighting behaviour of free roaming: it chases the player, and gives up (back to roaming) once
// the player is out of its find radius.
#include "behaviours/FightingBehaviourScript.h"

namespace iw {

class PursuitBehaviourScript : public FightingBehaviourScript {
public:
    PursuitBehaviourScript() : FightingBehaviourScript(torpedoChance, rocketChance) {}

    /// Not read by the game.
    float changeAngle = 0.0f;

    void visitFields(FieldVisitor& v) override;

    static constexpr float torpedoChance = 20.0f;
    static constexpr float rocketChance = 7.0f;

protected:
    /// Back to roaming.
    void outOfRangeAction() override;
};

} // namespace iw
