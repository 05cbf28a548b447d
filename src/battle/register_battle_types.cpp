#include "battle/register_battle_types.h"

#include "platform/engine.h"

namespace iw {

void registerBattleTypes() {
    // The spawn points and the object pool register their components here.
}

} // namespace iw
