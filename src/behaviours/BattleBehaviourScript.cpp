/*
 * Supplies the out-of-range state, whose name must match FightingBehaviourScript::update's string.
 */
#include "behaviours/BattleBehaviourScript.h"

namespace iw {

void BattleBehaviourScript::outOfRangeAction() { changeState("distancePursuit"); }

} // namespace iw
