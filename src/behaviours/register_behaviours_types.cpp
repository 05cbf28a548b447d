#include "behaviours/register_behaviours_types.h"

#include "behaviours/AbstractBehaviourScript.h"
#include "platform/engine.h"

namespace iw {

void registerBehavioursTypes() {
    // The base first: every behaviour inherits its timed-call names.
    ComponentRegistry::add<AbstractBehaviourScript>("AbstractBehaviourScript")
        .method("findEnemy", &AbstractBehaviourScript::findEnemy)
        .method("changeModeIfEnemyVisible", &AbstractBehaviourScript::changeModeIfEnemyVisible)
        .method("hideDebugLines", &AbstractBehaviourScript::hideDebugLines);
}

} // namespace iw
