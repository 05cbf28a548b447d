/*
 * Makes the behaviours known to the component registry and supplies the functions that put them on
 * vehicles. The first half registers each class with its base, so a base has to come before the
 * classes that name it. The second half ties enum values to concrete classes: two factories add a
 * first behaviour to a vehicle, and two switches replace a running one with a fighting mode.
 */
#include "behaviours/register_behaviours_types.h"

#include "behaviours/AbstractBehaviourScript.h"
#include "behaviours/BattleBehaviourScript.h"
#include "behaviours/FightingBehaviourScript.h"
#include "behaviours/NavigationPoint.h"
#include "behaviours/PatrolBehaviourScript.h"
#include "behaviours/PursuitBehaviourScript.h"
#include "behaviours/RandomBehaviourScript.h"
#include "platform/engine.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

void registerBehavioursTypes() {
    // The base first: every behaviour inherits its timed-call names.
    ComponentRegistry::add<AbstractBehaviourScript>("AbstractBehaviourScript")
        .method("findEnemy", &AbstractBehaviourScript::findEnemy)
        .method("changeModeIfEnemyVisible", &AbstractBehaviourScript::changeModeIfEnemyVisible)
        .method("hideDebugLines", &AbstractBehaviourScript::hideDebugLines);
    ComponentRegistry::add<RandomBehaviourScript, AbstractBehaviourScript>("RandomBehaviourScript");
    ComponentRegistry::add<PatrolBehaviourScript, AbstractBehaviourScript>("PatrolBehaviourScript");
    // Both names are added on the shared fighting base, so the two classes registered on top of it
    // below need no entries of their own.
    ComponentRegistry::add<FightingBehaviourScript, AbstractBehaviourScript>("FightingBehaviourScript")
        .method("updateTargetPosition", &FightingBehaviourScript::updateTargetPosition)
        .method("releaseRocket", &FightingBehaviourScript::releaseRocket);
    ComponentRegistry::add<PursuitBehaviourScript, FightingBehaviourScript>("PursuitBehaviourScript");
    ComponentRegistry::add<BattleBehaviourScript, FightingBehaviourScript>("BattleBehaviourScript");
    ComponentRegistry::add<NavigationPoint>("NavigationPoint");

    using Type = WaterVehicleScript::BehaviourType;
    // The written return type widens the new component's pointer to the base class, which gives
    // both factories the same signature although they add different classes.
    WaterVehicleScript::setBehaviourFactory(Type::Random,
                                            [](GameObject& vehicle) -> AbstractBehaviourScript* {
                                                return vehicle.addComponent<RandomBehaviourScript>();
                                            });
    WaterVehicleScript::setBehaviourFactory(Type::Patrol,
                                            [](GameObject& vehicle) -> AbstractBehaviourScript* {
                                                return vehicle.addComponent<PatrolBehaviourScript>();
                                            });
    using Mode = AbstractBehaviourScript::FightingMode;
    // The switch runs on the behaviour that asks for the change, and the cast hides from it which
    // class it got back.
    AbstractBehaviourScript::setFightingModeSwitch(Mode::Pursuit, [](AbstractBehaviourScript& caller) {
        return static_cast<AbstractBehaviourScript*>(caller.changeBehaviorMode<PursuitBehaviourScript>());
    });
    AbstractBehaviourScript::setFightingModeSwitch(Mode::Battle, [](AbstractBehaviourScript& caller) {
        return static_cast<AbstractBehaviourScript*>(caller.changeBehaviorMode<BattleBehaviourScript>());
    });
}

} // namespace iw
