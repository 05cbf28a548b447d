#include "battle/register_battle_types.h"

#include "battle/BornScript.h"
#include "battle/CheckpointBornPositionScript.h"
#include "battle/CheckpointScript.h"
#include "platform/engine.h"

namespace iw {

void registerBattleTypes() {
    // The spawn points and the object pool register their components here.
    ComponentRegistry::add<BornScript>("BornScript").method("invokedUpdate", &BornScript::invokedUpdate);
    ComponentRegistry::add<CheckpointBornPositionScript>("CheckpointBornPositionScript")
        .method("doBorn", &CheckpointBornPositionScript::doBorn);
    ComponentRegistry::add<CheckpointScript>("CheckpointScript");
    BornScript::installRemovalHandler();
}

} // namespace iw
