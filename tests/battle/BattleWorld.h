#pragma once
// A test world for the battle manager and the behaviours: the game test world with the behaviour
// types, a battle by default, and vehicles entered in their side's roster.
#include <string>

#include "battle/BattleManager.h"
#include "behaviours/register_behaviours_types.h"
#include "support/GameTestWorld.h"

namespace iw::test {

class BattleWorld : public GameTestWorld {
public:
    explicit BattleWorld(GameManager::GameType type = GameManager::GameType::BATTLE)
        : GameTestWorld({.gameType = type}) {
        registerBehavioursTypes();
    }

    /// A vehicle entered in its side's roster under its own instance id.
    WaterVehicleScript* registered(const std::string& side, const Vector3& position,
                                   const std::string& tag = "") {
        WaterVehicleScript* v = vehicle(side, position, tag);
        BattleManager::instance().vehicleBornEvent(v->getInstanceID(), v);
        return v;
    }
};

} // namespace iw::test
