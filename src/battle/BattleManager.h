#pragma once
// The two sides of the current game: the friendly roster (the player's vehicle among them) and the
// enemy roster, keyed by vehicle id (the instance id of the vehicle component). Answers the spawn
// limits and target queries, counts kills and declares a battle won when the enemy roster empties.
#include <map>
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class AbstractWaterObjectScript;
class WaterVehicleScript;

class BattleManager {
public:
    /// Roster order is the map's (ascending ids); it matters only for exact ties.
    using VehicleList = std::map<int, Ref<WaterVehicleScript>>;

    /// The single manager, created on first use with two empty rosters; never destroyed.
    static BattleManager& instance();

    VehicleList friendList;
    VehicleList enemyList;
    int createdFriendsCount = 0;
    int createdEnemiesCount = 0;
    int createdCastlesCount = 0;
    int destroyedEnemiesCount = 0;
    int destroyedFriendsCount = 0;
    int destroyedCastlesCount = 0;
    int destroyedEnemySubmarinesCount = 0;
    int destroyedEnemyShipsCount = 0;
    int destroyedEnemiesTotalReward = 0;
    float passedDistanceTotalReward = 0.0f;
    float hitsTotalReward = 0.0f;
    int battleReward = 0;

    /// Called by the game state when a game scene starts: reset().
    void awakeGame();
    /// Empties both rosters and zeroes the counters.
    void reset();

    /// The roster of the vehicle's side: enemyList for the layer "Enemy", friendList otherwise.
    VehicleList& getVehicleTeamList(const AbstractWaterObjectScript* vehicle);
    VehicleList& getVehicleTeamList(const std::string& team);
    /// The other side's roster.
    VehicleList& getVehicleOpponentsList(const AbstractWaterObjectScript* vehicle);
    VehicleList& getVehicleOpponentsList(const std::string& team);
    int getCreatedVehicleCount(const std::string& team) const;

    /// The battle's spawn limit for a side, given as the value of the spawn point's vehicle type
    /// (enemy 0, friend 1, neutral 2). Friends may be one more than the chosen count (the player).
    bool isLimitPassed(int type) const;

    /// Registers the player's vehicle in the friendly roster (null is ignored).
    void playerBornEvent(int id, WaterVehicleScript* vehicle);
    /// Registers a computer or remote vehicle in its side's roster and renames its object
    /// side + "_vehicle_" + its number on that side. Null is ignored; an id already entered is a
    /// caller error.
    void vehicleBornEvent(int id, WaterVehicleScript* vehicle);
    /// A registered vehicle is gone: removes it, tests for victory in a battle (whichever side it
    /// was on) and counts the death.
    void vehicleDieEvent(int id, const std::string& layerName, bool isKilled);

    /// The nearest opponent strictly inside the vehicle's enemyFindRadius (the first met wins
    /// ties); with forRocket, opponents deep under water are left out. Null when there is none.
    Transform* getNearestEnemyTransform(const WaterVehicleScript* vehicle, bool forRocket);
    /// The living enemy within visibility closest to the player's bow direction; with onlyOnWater,
    /// only enemies not deep under water. Null when there is none.
    Transform* getTargetEnemyTransformForPlayer(bool onlyOnWater);
    /// The living enemy nearest to the player's published position, strictly inside radius.
    Transform* getNearestEnemyForPlayer(float radius);
    /// The vehicle of either side nearest to center, strictly inside radius (friends first).
    Transform* getNearestVehicleWithinSphere(const Vector3& center, float radius);
    /// Tells the hit vehicle's team mates (itself included) within twice its find radius, through
    /// their behaviours, which enemy is nearest to it.
    void alarmNearteamMates(WaterVehicleScript* vehicle);

    static constexpr const char* enemySide = "Enemy";
    static constexpr int enemyVehicleType = 0;
    static constexpr int friendVehicleType = 1;
    /// Initial best match of the player's line-of-sight target: admits every visible enemy.
    static constexpr float maxSightDeviation = 1000.0f;
    /// Team mates within this many find radii of a hit vehicle are alarmed.
    static constexpr float alarmRadiusFactor = 2.0f;

private:
    void countEnemyKill(WaterVehicleScript* vehicle);
};

} // namespace iw
