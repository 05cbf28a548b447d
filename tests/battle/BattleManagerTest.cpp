/*
 * Drives the battle manager through its public events and checks the results: victory, kill
 * counts, rosters, side limits, target queries and team alarms. A test creates a world, enters
 * vehicles in the rosters, reports deaths or asks a query, then reads the manager's counters, the
 * game's finished flag or the count of logged events. The manager and the game manager are
 * singletons, so the expected totals depend on the world being built first and leaving them at
 * their starting values. Distances are chosen to sit on or just beside the limits, so that strict
 * comparisons show.
 */
#include <gtest/gtest.h>

#include "battle/BattleManager.h"
#include "battle/BattleWorld.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "data/PlayerModel.h"
#include "data/Registry.h"

namespace iw::test {
namespace {

using GameType = GameManager::GameType;

BattleManager& battle() { return BattleManager::instance(); }

// Reports a death straight to the manager, with the instance id as the roster key. The side comes
// from the object's layer and not from its tag, which leaves the tag free to say ship or
// submarine. The vehicle object itself is not destroyed here.
void die(WaterVehicleScript* v, bool isKilled) {
    battle().vehicleDieEvent(v->getInstanceID(), LayerMask::layerToName(v->gameObject()->layer()), isKilled);
}

// ---------------------------------------------------------------------------------------------
// Victory

TEST(BattleVictory, LastEnemyGoneWinsOnceWhateverComesAfter) {
    BattleWorld w;
    WaterVehicleScript* a = w.registered("Enemy", {0, 0, 100});
    WaterVehicleScript* b = w.registered("Enemy", {0, 0, 200});
    WaterVehicleScript* mate = w.registered("Friend", {0, 0, -100});

    // The other enemy is still on the roster, so one death out of two must not end the battle.
    die(a, true);
    EXPECT_FALSE(GameManager::instance().isGameFinished);
    // The killed flag is false this time: for victory it matters only that the enemy roster
    // becomes empty, not how the vehicle was lost.
    die(b, false);
    EXPECT_TRUE(GameManager::instance().isGameFinished);
    die(mate, true); // the roster is still empty: the test runs again but the game ends only once
    EXPECT_EQ(w.events("battle_win"), 1);
}

TEST(BattleVictory, FriendsDeathWithNoEnemyYetWinsTheBattle) {
    BattleWorld w;
    WaterVehicleScript* mate = w.registered("Friend", {0, 0, 0});
    // The victory test follows a death on either side. With no enemy ever registered the enemy
    // roster is empty already, so this friend's death is enough to win.
    die(mate, true);
    EXPECT_TRUE(GameManager::instance().isGameFinished);
    EXPECT_EQ(battle().destroyedFriendsCount, 1);
}

TEST(BattleVictory, UnknownIdStillRunsTheTestButCountsNothing) {
    BattleWorld w;
    // Nothing was registered, so this id is in neither roster. The victory test still runs and
    // finds no enemies, while the counters and the kill event need a vehicle that can be found.
    battle().vehicleDieEvent(123456, "Enemy", true);
    EXPECT_TRUE(GameManager::instance().isGameFinished);
    EXPECT_EQ(battle().destroyedEnemiesCount, 0);
    EXPECT_EQ(w.events("kill"), 0);
}

TEST(BattleVictory, NoVictoryOutsideABattle) {
    for (GameType type : {GameType::FREE, GameType::ONLINE_BATTLE, GameType::ONLINE_ARENA}) {
        // A new world for each type gives the finished flag a fresh start. The only enemy dies in
        // it, which would win at once in a battle.
        BattleWorld w(type);
        die(w.registered("Enemy", {0, 0, 0}), true);
        EXPECT_FALSE(GameManager::instance().isGameFinished) << static_cast<int>(type);
    }
}

// ---------------------------------------------------------------------------------------------
// Counting

struct DeathCase {
    // Becomes the name of the generated test, so it must be unique within the suite and made of
    // letters, digits or underscores.
    const char* what;
    GameType type;
    // Decides the kind of kill: "Ship" and "Submarine" have their own counters, while "Enemy" adds
    // to the total alone.
    const char* tag;
    bool isKilled;
    int counted, ships, submarines; // expected kills, ship kills, submarine kills
};

class EnemyDeathCounting : public testing::TestWithParam<DeathCase> {};

TEST_P(EnemyDeathCounting, CountsKillsTagsAndTheProfile) {
    const DeathCase& c = GetParam();
    BattleWorld w(c.type);
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 0}, c.tag);
    // Set after the vehicle has been registered, so the expected total also shows that the reward
    // is read when the death is reported. A counted kill gives 25 * 1 = 25, an uncounted one 25 *
    // 0 = 0.
    enemy->seaVehicleParams.reward = 25;
    w.registered("Enemy", {0, 0, 50}); // keeps the battle going

    die(enemy, c.isKilled);

    EXPECT_EQ(battle().destroyedEnemiesCount, c.counted);
    EXPECT_EQ(battle().destroyedEnemiesTotalReward, 25 * c.counted);
    EXPECT_EQ(battle().destroyedEnemyShipsCount, c.ships);
    EXPECT_EQ(battle().destroyedEnemySubmarinesCount, c.submarines);
    // The player's profile is compared with this one death alone, so it too has to start the test
    // without kills.
    EXPECT_EQ(PlayerModel::instance().ships(), c.ships);
    EXPECT_EQ(PlayerModel::instance().submarins(), c.submarines);
    EXPECT_EQ(w.events("kill"), c.counted);
    EXPECT_EQ(w.events("enemy_death_ship"), c.ships);
    EXPECT_EQ(w.events("enemy_death_submarine"), c.submarines);
    EXPECT_EQ(battle().destroyedFriendsCount, 0);
}

// In a battle an enemy's death counts even with the killed flag false. In free roaming the flag
// decides: the same "Ship" gives 0 kills without it and 1 kill with it. The ship and submarine
// numbers follow the tag, and only for deaths that count.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyDeathCounting,
    testing::Values(DeathCase{"spawnPointTagInBattle", GameType::BATTLE, "Enemy", false, 1, 0, 0},
                    DeathCase{"shipInBattleNotKilled", GameType::BATTLE, "Ship", false, 1, 1, 0},
                    DeathCase{"submarineInBattle", GameType::BATTLE, "Submarine", true, 1, 0, 1},
                    DeathCase{"freeRoamingDeath", GameType::FREE, "Ship", false, 0, 0, 0},
                    DeathCase{"freeRoamingKill", GameType::FREE, "Ship", true, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(BattleCounting, DeathIsLoggedWithNameTagAndKilledFlag) {
    BattleWorld w;
    // Has to exist before the death is reported in order to catch its line.
    LogCapture log;
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 0}, "Ship");
    die(enemy, false);
    // The name in the line is the one given at registration, and the flag is written "False" with
    // a capital letter.
    EXPECT_TRUE(log.contains("die - Enemy_vehicle_1 Ship, isKilled:False"));
}

// ---------------------------------------------------------------------------------------------
// Registration and limits

TEST(BattleRegistration, RenamesBySideAndNumberOnThatSide) {
    BattleWorld w;
    WaterVehicleScript* player = w.vehicle("Player", {0, 0, 0});
    // The player enters through its own event. It takes the first place among the friends without
    // being renamed, which is why the first computer friend below is number 2 and the neutral
    // number 3.
    battle().playerBornEvent(player->getInstanceID(), player);
    WaterVehicleScript* e1 = w.registered("Enemy", {0, 0, 0});
    w.registered("Enemy", {0, 0, 0});
    WaterVehicleScript* e3 = w.registered("Enemy", {0, 0, 0});
    WaterVehicleScript* f = w.registered("Friend", {0, 0, 0});
    WaterVehicleScript* n = w.registered("Neutral", {0, 0, 0});

    EXPECT_EQ(player->gameObject()->name(), "Player vehicle"); // the player keeps its name
    EXPECT_EQ(e1->gameObject()->name(), "Enemy_vehicle_1");
    EXPECT_EQ(e3->gameObject()->name(), "Enemy_vehicle_3");
    EXPECT_EQ(f->gameObject()->name(), "Friend_vehicle_2");
    EXPECT_EQ(n->gameObject()->name(), "Neutral_vehicle_3"); // neutrals count among the friends
    EXPECT_EQ(battle().enemyList.size(), 3u);
    EXPECT_EQ(battle().friendList.size(), 3u);
    EXPECT_EQ(battle().getCreatedVehicleCount("Enemy"), 3);
    // Asking for neutrals returns the count of the friends' side: player, friend and neutral make
    // 3.
    EXPECT_EQ(battle().getCreatedVehicleCount("Neutral"), 3);

    // Events without a vehicle must leave the counts alone; the friends stay at 3 after both
    // calls.
    battle().vehicleBornEvent(1, nullptr);
    battle().playerBornEvent(2, nullptr);
    EXPECT_EQ(battle().createdFriendsCount, 3);
}

TEST(BattleRegistration, ResetEmptiesRostersAndCounters) {
    BattleWorld w;
    // The kill makes the destroyed count nonzero before the reset, otherwise the check of the sum
    // below would prove nothing for it.
    die(w.registered("Enemy", {0, 0, 0}), true);
    w.registered("Friend", {0, 0, 0});
    battle().awakeGame();
    EXPECT_TRUE(battle().enemyList.empty());
    EXPECT_TRUE(battle().friendList.empty());
    EXPECT_EQ(battle().createdEnemiesCount + battle().createdFriendsCount + battle().destroyedEnemiesCount +
                  battle().destroyedEnemiesTotalReward,
              0);
}

TEST(BattleLimits, FriendsGetOneExtraForThePlayerEnemiesAndNeutralsShareTheEnemyCount) {
    BattleWorld w;
    GameManager::instance().setFriendCount(3);
    GameManager::instance().setEnemyCount(4);
    // Side numbers in the form isLimitPassed takes them.
    constexpr int enemy = 0, friendly = 1, neutral = 2;

    WaterVehicleScript* player = w.vehicle("Player", {0, 0, 0});
    // The player uses up one place on the friends' side. With 3 friends chosen the side holds 4:
    // it has 1, 2 and 3 members when the loop asks, and is full after the third computer friend.
    battle().playerBornEvent(player->getInstanceID(), player);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(battle().isLimitPassed(friendly)) << "computer friend " << i + 1 << " is allowed";
        w.registered("Friend", {0, 0, 0});
    }
    EXPECT_TRUE(battle().isLimitPassed(friendly));

    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(battle().isLimitPassed(enemy));
        w.registered("Enemy", {0, 0, 0});
    }
    EXPECT_TRUE(battle().isLimitPassed(enemy)) << "the fifth enemy is refused";
    // No neutral was registered. The answer comes from the enemies, 4 of 4, although a registered
    // neutral is entered among the friends.
    EXPECT_TRUE(battle().isLimitPassed(neutral));
}

// ---------------------------------------------------------------------------------------------
// Target queries

TEST(NearestEnemy, StrictlyInsideTheRadiusFirstMetWinsTiesHealthIgnored) {
    BattleWorld w;
    WaterVehicleScript* self = w.vehicle("Friend", {0, 0, 0});
    self->seaVehicleParams.enemyFindRadius = 500;
    WaterVehicleScript* atRadius = w.vehicle("Enemy", {500, 0, 0});
    WaterVehicleScript* tieLater = w.vehicle("Enemy", {0, 0, -300});
    WaterVehicleScript* tieFirst = w.vehicle("Enemy", {0, 0, 300});
    tieFirst->health = 0; // the computer's choice does not look at health
    // The ids set the order here, not the calls: tieLater is entered before tieFirst but has the
    // higher id, 30 against 20. Both are 300 away, and the query keeps the first one it meets, so
    // the lower id wins.
    battle().vehicleBornEvent(10, atRadius);
    battle().vehicleBornEvent(30, tieLater);
    battle().vehicleBornEvent(20, tieFirst);

    EXPECT_EQ(battle().getNearestEnemyTransform(self, false), tieFirst->transform());

    // With the two nearer enemies destroyed, just the one at 500 is left. The radius is 500 and
    // the comparison is strict, so the query finds nothing. It also has to pass over the destroyed
    // vehicles, for which no death is reported here.
    Object::destroyImmediate(tieFirst->gameObject());
    Object::destroyImmediate(tieLater->gameObject());
    EXPECT_EQ(battle().getNearestEnemyTransform(self, false), nullptr) << "an enemy at exactly the radius";
}

TEST(NearestEnemy, RocketsLeaveDeepOpponentsOutAndEnemiesLookForFriends) {
    BattleWorld w;
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 0});
    // Nearer than the surface friend, about 100 against 200, so it is the normal choice. Its
    // height of -5 takes it out once the second argument asks for rocket targets.
    WaterVehicleScript* deep = w.registered("Friend", {0, -5, 100});
    WaterVehicleScript* surface = w.registered("Friend", {0, 0, 200});
    EXPECT_EQ(battle().getNearestEnemyTransform(enemy, false), deep->transform());
    EXPECT_EQ(battle().getNearestEnemyTransform(enemy, true), surface->transform());
}

TEST(PlayerTarget, ClosestToTheBowAmongLivingVisibleEnemies) {
    BattleWorld w;
    WaterVehicleScript* player = w.vehicle("Player", {0, 0, 0}); // facing +z
    GameManager::instance().currentVehicleScript = player;
    WaterVehicleScript* deadAhead = w.registered("Enemy", {0, 0, 300});
    deadAhead->health = 0;
    w.registered("Enemy", {0, 0, 951});  // straight ahead but out of sight
    w.registered("Enemy", {100, 0, 60}); // near, but far off the bow
    WaterVehicleScript* offBow = w.registered("Enemy", {200, 0, 800});
    WaterVehicleScript* deepAhead = w.registered("Enemy", {10, -5, 900});

    EXPECT_EQ(battle().getTargetEnemyTransformForPlayer(false), deepAhead->transform());
    EXPECT_EQ(battle().getTargetEnemyTransformForPlayer(true), offBow->transform());

    // Without a current vehicle there is no bow to measure from, and the query answers with null.
    GameManager::instance().currentVehicleScript = nullptr;
    EXPECT_EQ(battle().getTargetEnemyTransformForPlayer(false), nullptr);
}

TEST(PlayerNearestEnemy, LivingEnemyStrictlyInsideTheRadiusOfThePublishedPosition) {
    BattleWorld w;
    // The query measures from this published position; the test makes no player vehicle at all.
    // The enemies are then 10 (dead), 100 and 99 away, so a radius of 100 leaves just the last one
    // and a radius of 99 leaves none.
    Registry::playerCurrentPosition = Vector3(1000, 0, 0);
    WaterVehicleScript* dead = w.registered("Enemy", {1010, 0, 0});
    dead->health = -1;
    w.registered("Enemy", {1000, 0, 100}); // exactly at the radius
    WaterVehicleScript* inside = w.registered("Enemy", {1000, 0, -99});
    EXPECT_EQ(battle().getNearestEnemyForPlayer(100), inside->transform());
    EXPECT_EQ(battle().getNearestEnemyForPlayer(99), nullptr);
    // The published position is static and outlives the world, so it is put back for the tests
    // that follow.
    Registry::playerCurrentPosition = Vector3(0, 0, 0);
}

TEST(NearestVehicle, EitherSideFriendsMetFirst) {
    BattleWorld w;
    WaterVehicleScript* mate = w.registered("Friend", {0, 0, 50});
    w.registered("Enemy", {0, 0, -50});
    WaterVehicleScript* closeEnemy = w.registered("Enemy", {0, 0, 49});
    EXPECT_EQ(battle().getNearestVehicleWithinSphere({0, 0, 0}, 100), closeEnemy->transform());
    // Now a friend and an enemy are both exactly 50 away. Friends are looked at first and a tie
    // does not replace the earlier find, so the friend is returned. With a radius of 50 neither is
    // strictly inside.
    Object::destroyImmediate(closeEnemy->gameObject());
    EXPECT_EQ(battle().getNearestVehicleWithinSphere({0, 0, 0}, 100), mate->transform());
    EXPECT_EQ(battle().getNearestVehicleWithinSphere({0, 0, 0}, 50), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Alarms

/// Takes the alarm's enemy as its own, like the fighting behaviours.
class AlertBehaviour : public AbstractBehaviourScript {
public:
    // Keeps the transform it was handed, so the test can check which enemy the alarm named as well
    // as how often it came.
    void alarmFromTeamMate(Transform* enemyPosition) override {
        ++alarms;
        enemyTransform = enemyPosition;
    }
    int alarms = 0;
};
// Does not override the alarm, so the base class answers it, and the test expects no enemy to be
// taken over.
class CalmBehaviour : public AbstractBehaviourScript {};

// Adds the behaviour and makes it the vehicle's active one. Both steps matter, because the manager
// passes alarms to the behaviour the vehicle points to.
template <class B> B* drive(WaterVehicleScript* v) {
    auto* b = v->gameObject()->addComponent<B>();
    v->behaviourScript = b;
    return b;
}

TEST(TeamAlarm, MatesWithinTwiceTheFindRadiusOnlyFightingBehavioursReact) {
    BattleWorld w;
    WaterVehicleScript* hit = w.registered("Friend", {0, 0, 0});
    // The alarm reaches twice this radius, 2 * 500 = 1000, compared strictly: the mate at 999
    // hears it and the one at 1000 does not. The hit vehicle is at distance 0 from itself and is
    // alarmed too.
    hit->seaVehicleParams.enemyFindRadius = 500;
    WaterVehicleScript* near = w.registered("Friend", {999, 0, 0});
    WaterVehicleScript* atLimit = w.registered("Friend", {-1000, 0, 0});
    WaterVehicleScript* calm = w.registered("Friend", {0, 0, 10});
    w.registered("Friend", {0, 0, 20}); // no behaviour: left out
    // 400 from the hit vehicle but about 1076 from the mate at 999. The mate is given the enemy
    // found from the hit vehicle's place, not from its own.
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 400});
    AlertBehaviour* self = drive<AlertBehaviour>(hit);
    AlertBehaviour* nearB = drive<AlertBehaviour>(near);
    AlertBehaviour* limitB = drive<AlertBehaviour>(atLimit);
    CalmBehaviour* calmB = drive<CalmBehaviour>(calm);
    AlertBehaviour* enemyB = drive<AlertBehaviour>(enemy);

    battle().alarmNearteamMates(hit);

    EXPECT_EQ(self->alarms, 1);
    EXPECT_EQ(nearB->alarms, 1);
    EXPECT_EQ(nearB->enemyTransform.get(), enemy->transform()) << "the enemy nearest to the hit vehicle";
    EXPECT_EQ(limitB->alarms, 0);
    EXPECT_EQ(calmB->enemyTransform.get(), nullptr);
    EXPECT_EQ(enemyB->alarms, 0) << "the other side is not alarmed";
}

} // namespace
} // namespace iw::test
