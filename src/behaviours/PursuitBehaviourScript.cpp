/*
 * Gives the fighting base class its reaction to a player out of range: the vehicle switches to the
 * roaming behaviour.
 */
#include "behaviours/PursuitBehaviourScript.h"

#include "behaviours/RandomBehaviourScript.h"
#include "platform/fields.h"

namespace iw {

void PursuitBehaviourScript::visitFields(FieldVisitor& v) {
    FightingBehaviourScript::visitFields(v);
    v.field("changeAngle", changeAngle);
}

void PursuitBehaviourScript::outOfRangeAction() { changeBehaviorMode<RandomBehaviourScript>(); }

} // namespace iw
