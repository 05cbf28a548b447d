/*
 * Keeps the two rosters of vehicles and answers every target query by walking them and keeping the
 * best match so far. Vehicles enter through playerBornEvent or vehicleBornEvent and leave through
 * vehicleDieEvent, which also tests for victory and counts the loss. The side is decided by one
 * comparison: the layer name "Enemy" means the enemy roster, and any other name means the friendly
 * one. A reset has to come before the first birth of a game, since it empties what was registered.
 * Roster entries can hold null, so the queries test each one before use.
 */
#include "battle/BattleManager.h"

#include "battle/BornScript.h"

#include <cassert>
#include <vector>

#include "behaviours/AbstractBehaviourScript.h"
#include "data/GameSettings.h"
#include "data/PlayerModel.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "platform/log.h"
#include "services/NativeController.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {

constexpr const char* kShipTag = "Ship";
constexpr const char* kSubmarineTag = "Submarine";

// The layer, not the tag, tells a vehicle's side. The pointer is used without a test, so callers
// must rule out null first.
std::string layerName(const Component* vehicle) {
    return LayerMask::layerToName(vehicle->gameObject()->layer());
}

bool isBattle() { return GameManager::instance().gameType == GameManager::GameType::BATTLE; }

} // namespace

BattleManager& BattleManager::instance() {
    static BattleManager manager;
    return manager;
}

void BattleManager::awakeGame() { reset(); }

void BattleManager::reset() {
    // The rosters are cleared directly, not through vehicleDieEvent, so an emptied enemyList here
    // neither declares a win nor counts losses.
    friendList.clear();
    enemyList.clear();
    createdFriendsCount = 0;
    createdEnemiesCount = 0;
    createdCastlesCount = 0;
    destroyedEnemiesCount = 0;
    destroyedFriendsCount = 0;
    destroyedCastlesCount = 0;
    destroyedEnemySubmarinesCount = 0;
    destroyedEnemyShipsCount = 0;
    destroyedEnemiesTotalReward = 0;
    hitsTotalReward = 0.0f;
    // The spawn points' record of the run starts with the game.
    BornScript::resetTally();
}

BattleManager::VehicleList& BattleManager::getVehicleTeamList(const AbstractWaterObjectScript* vehicle) {
    return getVehicleTeamList(layerName(vehicle));
}

BattleManager::VehicleList& BattleManager::getVehicleTeamList(const std::string& team) {
    return team == enemySide ? enemyList : friendList;
}

BattleManager::VehicleList& BattleManager::getVehicleOpponentsList(const AbstractWaterObjectScript* vehicle) {
    return getVehicleOpponentsList(layerName(vehicle));
}

BattleManager::VehicleList& BattleManager::getVehicleOpponentsList(const std::string& team) {
    return team == enemySide ? friendList : enemyList;
}

int BattleManager::getCreatedVehicleCount(const std::string& team) const {
    return team == enemySide ? createdEnemiesCount : createdFriendsCount;
}

// Compares vehicles created since the last reset, not those still alive, so a lost vehicle does
// not free a place. With a friendCount of 3 the limit is reached at 4 created friends, because
// playerBornEvent counts the player too. Any type other than friend, neutral included, is measured
// against the enemy count.
bool BattleManager::isLimitPassed(int type) const {
    GameManager& game = GameManager::instance();
    if (type == friendVehicleType) return createdFriendsCount >= game.friendCount() + 1;
    return createdEnemiesCount >= game.enemyCount();
}

void BattleManager::playerBornEvent(int id, WaterVehicleScript* vehicle) {
    if (!vehicle) return;
    ++createdFriendsCount;
    // Assignment, unlike the emplace in vehicleBornEvent, replaces an entry that already has this
    // id.
    friendList[id] = vehicle;
}

void BattleManager::vehicleBornEvent(int id, WaterVehicleScript* vehicle) {
    if (!vehicle) return;
    std::string side = layerName(vehicle);
    // Incremented before use, so numbering starts at 1: the first enemy becomes "Enemy_vehicle_1".
    // The player takes a friend number as well, so a computer friend born right after the player
    // is "Friend_vehicle_2". Deaths do not lower these counters, so a number is not given twice
    // within a game.
    int number = side == enemySide ? ++createdEnemiesCount : ++createdFriendsCount;
    vehicle->gameObject()->setName(side + "_vehicle_" + std::to_string(number));
    // emplace keeps the existing entry when the id is taken. The result is read only by the
    // assert, which disappears under NDEBUG, hence maybe_unused.
    [[maybe_unused]] bool entered = getVehicleTeamList(side).emplace(id, vehicle).second;
    assert(entered && "vehicleBornEvent: this vehicle id is registered already");
}

// The entry is erased before the victory test, so the death of the last enemy is what empties the
// roster.
void BattleManager::vehicleDieEvent(int id, const std::string& layerName, bool isKilled) {
    VehicleList& roster = getVehicleTeamList(layerName);
    auto found = roster.find(id);
    bool wasEntered = found != roster.end();
    Ref<WaterVehicleScript> vehicle;
    if (wasEntered) {
        // The handle is copied out before the erase, which invalidates the iterator; the reward,
        // tag and name are still read from it below.
        vehicle = found->second;
        roster.erase(found);
    }
    // The battle's only victory condition, tested whichever side the departed vehicle was on.
    if (isBattle() && enemyList.empty()) GameManager::instance().doWinAction();
    // An id that was not in the roster changes no counter. Neutral vehicles from spawn points are
    // not registered, so their removal ends here.
    if (!wasEntered) return;

    // A friend counts as lost however it left. Outside a battle an enemy counts only when isKilled
    // is set, so one that was merely removed brings no reward.
    if (layerName != enemySide)
        ++destroyedFriendsCount;
    else if (isKilled || isBattle()) // in a battle every enemy death counts
        countEnemyKill(vehicle.get());

    GameObject* object = vehicle ? vehicle->gameObject() : nullptr;
    Debug::log("die - " + (object ? object->name() : std::string()) + " " +
               (object ? object->tag() : std::string()) + ", isKilled:" + (isKilled ? "True" : "False"));
}

// The total and the "kill" event do not need the vehicle, so they are recorded even when the
// handle is empty. The reward and the counts by type are read from the vehicle and are skipped
// without it.
void BattleManager::countEnemyKill(WaterVehicleScript* vehicle) {
    ++destroyedEnemiesCount;
    if (vehicle) destroyedEnemiesTotalReward += vehicle->seaVehicleParams.reward;
    NativeController::trackEvent("kill");
    if (!vehicle) return;
    if (vehicle->compareTag(kShipTag)) {
        PlayerModel::instance().increaseShips(1);
        ++destroyedEnemyShipsCount;
        NativeController::trackEvent("enemy_death_ship");
    } else if (vehicle->compareTag(kSubmarineTag)) {
        PlayerModel::instance().increaseSubmarins(1);
        ++destroyedEnemySubmarinesCount;
        NativeController::trackEvent("enemy_death_submarine");
    }
}

Transform* BattleManager::getNearestEnemyTransform(const WaterVehicleScript* vehicle, bool forRocket) {
    if (!vehicle) return nullptr;
    float radius = vehicle->seaVehicleParams.enemyFindRadius;
    float best = radius;
    Transform* result = nullptr;
    for (auto& [id, entry] : getVehicleOpponentsList(vehicle)) {
        WaterVehicleScript* enemy = entry.get();
        if (!enemy || (forRocket && enemy->isDeepInTheWater())) continue;
        float d = Vectors::distance(vehicle->position(), enemy->position());
        // best starts at radius and only shrinks, so the second comparison decides. With a radius
        // of 100 and opponents at 100, 80 and 80, the first is refused, the second is taken and
        // the third does not replace it.
        if (d <= radius && d < best) {
            result = enemy->transform();
            best = d;
        }
    }
    return result;
}

// Ranks by direction, not distance: a far enemy near the bow line beats a close one abeam. The
// deviation is the gap between two unit vectors, about 0.77 at 45 degrees off the bow and 1.41 at
// 90. Distance only decides whether an enemy is considered, and one exactly at the visibility
// limit still is.
Transform* BattleManager::getTargetEnemyTransformForPlayer(bool onlyOnWater) {
    WaterVehicleScript* player = GameManager::instance().currentVehicleScript.get();
    if (!player) return nullptr;
    const Transform* p = player->transform();
    float visibility = isBattle() ? GameSettings::battleVisibilityDistance : GameSettings::visibilityDistance;
    float best = maxSightDeviation;
    Transform* result = nullptr;
    for (auto& [id, entry] : enemyList) {
        WaterVehicleScript* enemy = entry.get();
        if (!enemy || enemy->health <= 0) continue;
        if (onlyOnWater && !enemy->isNotDeepInTheWater()) continue;
        Vector3 toEnemy = enemy->position() - p->position();
        if (Vectors::magnitude(toEnemy) > visibility) continue;
        // 0 for an enemy dead ahead, 2 for one dead astern.
        float deviation = Vectors::magnitude(p->forward() - Vectors::normalized(toEnemy));
        if (deviation < best) {
            result = enemy->transform();
            best = deviation;
        }
    }
    return result;
}

Transform* BattleManager::getNearestEnemyForPlayer(float radius) {
    float best = radius;
    Transform* result = nullptr;
    for (auto& [id, entry] : enemyList) {
        WaterVehicleScript* enemy = entry.get();
        if (!enemy || enemy->health <= 0) continue;
        // Measured from the published position rather than from the current vehicle, so no player
        // vehicle is needed here.
        float d = Vectors::distance(Registry::playerCurrentPosition, enemy->position());
        if (d < best) {
            result = enemy->transform();
            best = d;
        }
    }
    return result;
}

// Nothing excludes a vehicle standing at center itself; it would win at distance 0. The friendly
// roster is walked first and the comparison is strict, so a friend wins a tie.
Transform* BattleManager::getNearestVehicleWithinSphere(const Vector3& center, float radius) {
    float best = radius;
    Transform* result = nullptr;
    for (VehicleList* roster : {&friendList, &enemyList}) {
        for (auto& [id, entry] : *roster) {
            WaterVehicleScript* vehicle = entry.get();
            if (!vehicle) continue;
            float d = Vectors::distance(center, vehicle->position());
            if (d < best) {
                result = vehicle->transform();
                best = d;
            }
        }
    }
    return result;
}

void BattleManager::alarmNearteamMates(WaterVehicleScript* vehicle) {
    if (!vehicle) return;
    float alarmRadius = alarmRadiusFactor * vehicle->seaVehicleParams.enemyFindRadius;
    // A snapshot: a behaviour's reaction must not disturb the walk over the roster.
    std::vector<Ref<WaterVehicleScript>> mates;
    for (auto& [id, entry] : getVehicleTeamList(vehicle))
        mates.push_back(entry);
    for (const Ref<WaterVehicleScript>& entry : mates) {
        WaterVehicleScript* mate = entry.get();
        if (!mate) continue;
        if (Vectors::distance(vehicle->position(), mate->position()) >= alarmRadius) continue;
        // The enemy is searched from the hit vehicle, not from the mate, and only within the find
        // radius itself: with a radius of 50, mates closer than 100 are alarmed about an enemy
        // closer than 50. When there is none, the behaviour receives null. The search is repeated
        // for each mate, so it sees roster changes made by earlier reactions.
        if (AbstractBehaviourScript* behaviour = mate->behaviourScript.get())
            behaviour->alarmFromTeamMate(getNearestEnemyTransform(vehicle, false));
    }
}

} // namespace iw
