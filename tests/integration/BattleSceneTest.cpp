// A headless battle: the player, a friend and three enemies registered with the battle manager,
// each computer vehicle reporting its removal the way a spawn point does. The battle must end in
// victory exactly once, when the last enemy goes, and nothing afterwards may end it again.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/register_battle_types.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "behaviours/register_behaviours_types.h"
#include "engine/Content.h"
#include "game/GameManager.h"
#include "game/register_game_types.h"
#include "platform/analytics.h"
#include "support/TestWorld.h"
#include "vehicles/WaterVehicleScript.h"
#include "vehicles/register_vehicles_types.h"
#include "weapons/register_weapons_types.h"

namespace iw::test {
namespace {

class CountingAnalytics : public AnalyticsService {
public:
    void trackEvent(const std::string& name) override { ++counts[name]; }
    const std::map<std::string, int>& eventCounts() const override { return counts; }
    std::map<std::string, int> counts;
};

/// Stands in for the spawn point that created a computer vehicle.
class SpawnMarker : public Component {};

/// A computer behaviour that looks for opponents every half second from when it is enabled.
class LookoutBehaviour : public AbstractBehaviourScript {
public:
    void onEnable() override {
        AbstractBehaviourScript::onEnable();
        invokeRepeating("changeModeIfEnemyVisible", 0.5f, 0.5f);
    }
};

class BattleScene : public testing::Test {
protected:
    void SetUp() override {
        std::vector<std::pair<int, int>> ignoredPairs;
        content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignoredPairs);
        registerGameTypes();
        registerVehiclesTypes();
        registerWeaponsTypes();
        registerBehavioursTypes();
        registerBattleTypes();
        ComponentRegistry::add<LookoutBehaviour, AbstractBehaviourScript>("TestLookoutBehaviour");
        AnalyticsService::install(&analytics);
        // The spawn point's report of a vehicle's end.
        WaterVehicleScript::setCharacterRemovedHandler([](Component&, WaterVehicleScript& v, bool destroyed) {
            BattleManager::instance().vehicleDieEvent(
                v.getInstanceID(), LayerMask::layerToName(v.gameObject()->layer()), destroyed);
        });

        GameObject::create(GameManager::mainCameraName)->setTag(GameManager::mainCameraName);
        GameManager& game = GameManager::instance();
        game.gameType = GameManager::GameType::BATTLE;
        game.awakeGame();

        player = vehicle("Player", {0, 0, 0});
        game.currentVehicleScript = player;
        BattleManager::instance().playerBornEvent(player->getInstanceID(), player);
        mate = computer("Friend", {0, 0, -60});
        for (float z : {300.0f, 420.0f, 700.0f})
            enemies.push_back(computer("Enemy", {40, 0, z}));
        w.frame();
    }
    void TearDown() override {
        WaterVehicleScript::setCharacterRemovedHandler(nullptr);
        BattleManager::instance().reset();
        GameManager::instance().currentVehicleScript = nullptr;
        AnalyticsService::install(nullptr);
    }

    WaterVehicleScript* vehicle(const std::string& side, const Vector3& position) {
        GameObject* object = GameObject::create(side);
        object->setLayer(LayerMask::nameToLayer(side));
        object->setTag(side);
        object->transform()->setPosition(position);
        auto* v = object->addComponent<WaterVehicleScript>();
        v->behaviourType = static_cast<WaterVehicleScript::BehaviourType>(99); // its behaviour comes below
        return v;
    }
    WaterVehicleScript* computer(const std::string& side, const Vector3& position) {
        WaterVehicleScript* v = vehicle(side, position);
        v->bornScript = v->gameObject()->addComponent<SpawnMarker>();
        v->behaviourScript = v->gameObject()->addComponent<LookoutBehaviour>();
        BattleManager::instance().vehicleBornEvent(v->getInstanceID(), v);
        return v;
    }
    /// A lethal hit and the removal that a sinking hull ends with.
    void sink(WaterVehicleScript* v) {
        v->explosionDamage(500, v->position(), 0, 0, player->viewId());
        ASSERT_LE(v->health, 0);
        v->destrotSelf(10, true);
    }
    int wins() const {
        auto it = analytics.counts.find("battle_win");
        return it == analytics.counts.end() ? 0 : it->second;
    }

    TestWorld w;
    CountingAnalytics analytics;
    WaterVehicleScript* player = nullptr;
    WaterVehicleScript* mate = nullptr;
    std::vector<WaterVehicleScript*> enemies;
};

TEST_F(BattleScene, RemovingTheRegisteredVehiclesEndsTheBattleInVictoryExactlyOnce) {
    BattleManager& battle = BattleManager::instance();
    GameManager& game = GameManager::instance();
    ASSERT_EQ(battle.enemyList.size(), 3u);
    ASSERT_EQ(battle.friendList.size(), 2u);
    EXPECT_EQ(enemies[2]->gameObject()->name(), "Enemy_vehicle_3");
    EXPECT_EQ(mate->gameObject()->name(), "Friend_vehicle_2");

    w.seconds(1.0);
    EXPECT_EQ(mate->behaviourScript->enemyTransform.get(), enemies[0]->transform())
        << "the friend's lookout found the nearest enemy";

    sink(mate);
    sink(enemies[0]);
    w.seconds(1.0);
    EXPECT_FALSE(game.isGameFinished);

    enemies[1]->destrotSelf(0, false); // removed without a fight: a battle still counts it
    w.seconds(1.0);
    EXPECT_FALSE(game.isGameFinished);
    EXPECT_EQ(battle.enemyList.size(), 1u);

    sink(enemies[2]);
    EXPECT_TRUE(game.isGameFinished);
    EXPECT_EQ(game.ending.outcome, GameManager::Ending::Outcome::VICTORY);

    // Nothing after the victory ends the game again.
    battle.vehicleDieEvent(enemies[2]->getInstanceID(), "Enemy", true);
    game.doDeathAction(GameManager::DeathReason::DESTROY);
    w.seconds(12.0);

    EXPECT_EQ(wins(), 1);
    EXPECT_EQ(game.ending.outcome, GameManager::Ending::Outcome::VICTORY);
    EXPECT_TRUE(battle.enemyList.empty());
    EXPECT_EQ(battle.destroyedEnemiesCount, 3);
    EXPECT_EQ(battle.destroyedFriendsCount, 1);
    EXPECT_EQ(GameObject::find("Enemy_vehicle_1"), nullptr) << "sunk vehicles are removed after their delay";
    EXPECT_NE(player->gameObject(), nullptr);
}

} // namespace
} // namespace iw::test
