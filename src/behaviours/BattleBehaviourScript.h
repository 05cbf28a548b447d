#pragma once
// The fighting behaviour of a battle: it fights the nearest opponent and, when that one is out of
// its find radius, closes in at full speed.
#include "behaviours/FightingBehaviourScript.h"

namespace iw {

class BattleBehaviourScript : public FightingBehaviourScript {
public:
    BattleBehaviourScript() : FightingBehaviourScript(torpedoChance, rocketChance) {}

    static constexpr float torpedoChance = 25.0f;
    static constexpr float rocketChance = 11.0f;

protected:
    /// "distancePursuit".
    void outOfRangeAction() override;
};

} // namespace iw
