/*
 * Builds small game worlds with physics, gives vehicles a computer behaviour, steps the frames and
 * reads back the orders the behaviour leaves in its state, thrust, roll and pitch. The world
 * fixture tunes and registers a vehicle before its behaviour is attached, since a fighting
 * behaviour already has its target when it has just been added. A behaviour may replace itself on
 * the vehicle, so the tests follow the vehicle's current script as well as the component they
 * created. Player position, battle register and waypoint register are global, so a test sets up
 * the ones it depends on.
 */
#include <gtest/gtest.h>

#include "battle/BattleManager.h"
#include "battle/register_battle_types.h"
#include "behaviours/BattleBehaviourScript.h"
#include "behaviours/NavigationManager.h"
#include "behaviours/NavigationPoint.h"
#include "behaviours/PatrolBehaviourScript.h"
#include "behaviours/PursuitBehaviourScript.h"
#include "behaviours/RandomBehaviourScript.h"
#include "behaviours/register_behaviours_types.h"
#include "data/Registry.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "support/GameTestWorld.h"
#include "weapons/GunScript.h"
#include "weapons/TorpedoScript.h"

namespace iw::test {
namespace {

using GameType = GameManager::GameType;

/// Orders the test sets itself.
class Orders : public AbstractBehaviourScript {};

// The waypoint register is a singleton that outlives the world, so it is emptied on both sides: a
// test starts with waypoint index 0 and leaves nothing behind for the next one.
class ComputerWorld : public GameTestWorld {
public:
    explicit ComputerWorld(GameType type = GameType::BATTLE)
        : GameTestWorld({.gameType = type, .physics = true}) {
        registerBehavioursTypes();
        registerBattleTypes();
        NavigationManager::instance().clear();
    }
    ~ComputerWorld() override { NavigationManager::instance().clear(); }

    /// A registered vehicle of `side` at `position` facing +z, driven by a new behaviour of kind T.
    template <class T>
    T* driven(const std::string& side, const Vector3& position, float findRadius = 500.0f) {
        WaterVehicleScript* v = vehicle(side, position);
        // The find radius and the battle registration come before addComponent, because a
        // behaviour may look for its enemy while it is being added. With the default of 500, an
        // enemy at 200 or 300 is in reach and a player at 5000 is not.
        v->seaVehicleParams.enemyFindRadius = findRadius;
        // Neutral vehicles stay out of the battle register; they take no side there.
        if (side != "Neutral") BattleManager::instance().vehicleBornEvent(v->getInstanceID(), v);
        T* b = v->gameObject()->addComponent<T>();
        // The vehicle keeps its own link to the behaviour that drives it. Tests read this link to
        // see whether another behaviour has taken over, so it has to be set along with the
        // component.
        v->behaviourScript = b;
        return b;
    }
    WaterVehicleScript* registered(const std::string& side, const Vector3& position) {
        WaterVehicleScript* v = vehicle(side, position);
        BattleManager::instance().vehicleBornEvent(v->getInstanceID(), v);
        return v;
    }
    /// A wall of land across the +z axis whose near face is `distance` ahead of the origin.
    static void wallAhead(float distance) {
        GameObject* wall = onLayer("Cliff", "Terrain");
        // The box is 2 deep and centred on its transform, hence the extra 1: for a distance of 70
        // the centre is at 71 and the box spans 70 to 72.
        wall->transform()->setPosition({0, 0, distance + 1.0f});
        wall->addComponent<BoxCollider>()->setSize({400, 50, 2});
    }
};

// ---------------------------------------------------------------------------------------------
// Roaming

TEST(RandomBehaviour, ARunEndsTurnsOrSlowsByTheFreeWaterAhead) {
    // The wall distances lie on both sides of the two decisions: no wall and 150 leave full
    // thrust, 70 keeps the course at reduced thrust, and 30 makes the vehicle turn. The reduced
    // thrust is given as a range rather than one number.
    struct Case {
        float wall; // 0: no wall
        bool turned;
        float minThrust, maxThrust;
    };
    for (const Case c : {Case{0, false, 1, 1}, Case{150, false, 1, 1}, Case{70, false, 0.6f, 0.7f},
                         Case{30, true, 0.6f, 0.7f}}) {
        // A new world per case, so that a run meets just its own wall.
        ComputerWorld w(GameType::FREE);
        Registry::playerCurrentPosition = Vector3(5000, 0, 0);
        if (c.wall > 0) ComputerWorld::wallAhead(c.wall);
        w.frame(); // the wall enters the physics world
        auto* b = w.driven<RandomBehaviourScript>("Enemy", {0, 0, 0});
        b->changeState("forward");
        w.frame();
        const std::string expected = c.turned ? "turn" : "forward";
        // The vehicle may turn to either side, so left and right are folded into one word before
        // the comparison.
        EXPECT_EQ(b->state == "left" || b->state == "right" ? "turn" : b->state, expected) << c.wall;
        EXPECT_GE(b->thrust, c.minThrust) << c.wall;
        EXPECT_LE(b->thrust, c.maxThrust) << c.wall;
        // While the vehicle holds its course towards a wall, its target is the point where the
        // free water ends, so z comes out at 150 or 70.
        if (c.wall > 0 && !c.turned) EXPECT_NEAR(b->targetPosition.z, c.wall, 0.1f);
    }
}

TEST(RandomBehaviour, NeutralTrafficTakesThreeTimesAsLong) {
    ComputerWorld w(GameType::FREE);
    auto* neutral = w.driven<RandomBehaviourScript>("Neutral", {0, 0, 0});
    auto* enemy = w.driven<RandomBehaviourScript>("Enemy", {50, 0, 0});
    EXPECT_TRUE(neutral->isPassive);
    EXPECT_FALSE(enemy->isPassive);
    // The values are random, so the limits are checked over many draws. For an argument of 10 the
    // enemy stays within half to one and a half times that, 5 to 15, and neutral traffic within
    // three times those limits, 15 to 45.
    for (int i = 0; i < 200; ++i) {
        const float n = neutral->getRandValue(10), e = enemy->getRandValue(10);
        EXPECT_TRUE(n >= 15 && n <= 45) << n;
        EXPECT_TRUE(e >= 5 && e <= 15) << e;
    }
}

TEST(RandomBehaviour, EnemyCheckStartsAfterTwoSecondsOrTwentyInABattle) {
    {
        ComputerWorld w(GameType::FREE);
        // The player is 300 ahead, inside the default find radius of 500, so the first enemy check
        // succeeds and the moment of the switch shows when checking starts.
        Registry::playerCurrentPosition = Vector3(0, 0, 300);
        auto* b = w.driven<RandomBehaviourScript>("Enemy", {0, 0, 0});
        // Taken before the switch, because afterwards the vehicle points to another behaviour
        // while b still points to the old one.
        WaterVehicleScript* v = b->vehicleScript.get();
        w.seconds(1.9);
        EXPECT_EQ(v->behaviourScript.get(), b);
        w.seconds(0.2);
        EXPECT_NE(dynamic_cast<PursuitBehaviourScript*>(v->behaviourScript.get()), nullptr);
        // The roaming behaviour is switched off, not removed, so it can take over again later.
        EXPECT_FALSE(b->enabled());
    }
    {
        ComputerWorld w(GameType::BATTLE);
        auto* b = w.driven<RandomBehaviourScript>("Friend", {0, 0, 0});
        // In a battle the target comes from the battle register, so a registered enemy stands in
        // for the player position used above.
        w.registered("Enemy", {0, 0, 300});
        WaterVehicleScript* v = b->vehicleScript.get();
        w.seconds(19.9);
        EXPECT_EQ(v->behaviourScript.get(), b);
        w.seconds(0.2);
        auto* battle = dynamic_cast<BattleBehaviourScript*>(v->behaviourScript.get());
        ASSERT_NE(battle, nullptr);
        EXPECT_NE(battle->enemyTransform.get(), nullptr);
        EXPECT_EQ(b->state, "pursuit") << "set on the roaming behaviour, which resumes in wait";
    }
}

TEST(RandomBehaviour, ABarrierCostsOnceAndSendsTheVehicleAstern) {
    ComputerWorld w(GameType::FREE);
    // The player is kept far outside the find radius. This run lasts longer than the two seconds
    // after which enemy checks start, and a pursuit would replace the behaviour under test.
    Registry::playerCurrentPosition = Vector3(5000, 0, 0);
    auto* b = w.driven<RandomBehaviourScript>("Enemy", {0, 0, 0});
    b->changeState("left");
    w.frame();
    WaterVehicleScript* v = b->vehicleScript.get();
    // The flag is raised by hand in place of a real collision. The behaviour takes 1.5 health,
    // clears the flag and goes astern within one frame, so the same contact is not charged again.
    v->isOnBarrier = true;
    w.frame();
    EXPECT_EQ(b->state, "back");
    EXPECT_FLOAT_EQ(v->health, 98.5f);
    EXPECT_FALSE(v->isOnBarrier);
    // A state chosen in one frame gives its orders in the next, so the reverse thrust needs this
    // further frame.
    w.frame();
    EXPECT_FLOAT_EQ(b->thrust, -0.8f);
    w.seconds(17.1);
    EXPECT_TRUE(b->state == "left" || b->state == "right") << b->state;
}

// ---------------------------------------------------------------------------------------------
// Patrol

TEST(PatrolBehaviour, SteersForItsWaypointsAndHoldsDepth) {
    ComputerWorld w(GameType::BATTLE);
    GameObject* a = GameObject::create("A");
    a->transform()->setPosition({1000, 0, 0});
    GameObject* b = GameObject::create("B");
    b->transform()->setPosition({1000, 0, 1000});
    auto* pa = a->addComponent<NavigationPoint>();
    auto* pb = b->addComponent<NavigationPoint>();
    pa->neighborPoints = {Ref<NavigationPoint>(pb)};
    pb->neighborPoints = {Ref<NavigationPoint>(pa)};
    // Edges are built once both waypoints exist, since an edge to a waypoint that has not
    // registered is dropped.
    pa->buildNeighbors();
    pb->buildNeighbors();

    auto* patrol = w.driven<PatrolBehaviourScript>("Enemy", {0, 0, 0});
    // Indices follow creation, A being 0 and B being 1, so the route leads to B first and then
    // back to A.
    ASSERT_EQ(patrol->navigation.points, (std::vector<int>{1, 0}));
    EXPECT_EQ(patrol->navigation.target, Vector3(1000, 0, 1000));
    w.frame();
    // From the origin facing +z, the target at (1000, 0, 1000) lies 45 degrees to the right, and
    // 0.8 × sin 45° is about 0.566.
    EXPECT_NEAR(patrol->roll, 0.8f * std::sin(45.0f * Mathf::Deg2Rad), 1e-3f) << "target ahead to starboard";
    EXPECT_FLOAT_EQ(patrol->thrust, 1.0f);
    // 100 short of B and so inside the 200 limit: the route moves on to A, which now lies straight
    // behind, where the sine of the bearing is zero.
    patrol->transform()->setPosition({1000, 0, 900});
    w.frame();
    EXPECT_EQ(patrol->navigation.pointIndex, 1) << "a waypoint within 200 is passed";
    EXPECT_EQ(patrol->navigation.target, Vector3(1000, 0, 0));
    EXPECT_NEAR(patrol->roll, 0.0f, 1e-3f) << "dead astern gives no turn";

    WaterVehicleScript* sub = patrol->vehicleScript.get();
    sub->seaVehicleParams.isSubmarin = true;
    sub->seaVehicleParams.recommendedDepth = -20.0f;
    // Pitch follows the distance from the recommended depth of -20: 5 above it gives -0.5, while
    // 30 below and 20 above reach the limits of 1 and -1. At z = 500 both waypoints are 500 away,
    // so the route does not advance meanwhile.
    for (auto [height, pitch] : {std::pair{-50.0f, 1.0f}, {-20.0f, 0.0f}, {-15.0f, -0.5f}, {0.0f, -1.0f}}) {
        patrol->transform()->setPosition({1000, height, 500});
        w.frame();
        EXPECT_FLOAT_EQ(patrol->pitch, pitch) << height;
    }
}

TEST(ComputerSubmarine, DivesToItsDepthOnPatrolAndAFullRiseAtRestKeepsItInTheSea) {
    ComputerWorld w(GameType::BATTLE);
    GameObject* a = GameObject::create("A");
    a->transform()->setPosition({0, 0, 2000});
    GameObject* b = GameObject::create("B");
    b->transform()->setPosition({0, 0, -2000});
    auto* pa = a->addComponent<NavigationPoint>();
    auto* pb = b->addComponent<NavigationPoint>();
    pa->neighborPoints = {Ref<NavigationPoint>(pb)};
    pb->neighborPoints = {Ref<NavigationPoint>(pa)};
    pa->buildNeighbors();
    pb->buildNeighbors();
    GameObject* sub = Object::instantiate(Resources::load("ComputerShips/Patrol/Poseidon S1"), {0, 0.6f, 0},
                                          Rotations::identity());
    ASSERT_NE(sub, nullptr);
    // Tag and layer are set while the object is not yet switched on, so its side is settled before
    // its scripts run.
    sub->setTag("Enemy");
    sub->setLayer(LayerMask::nameToLayer("Enemy"));
    sub->setActive(true);
    auto* v = sub->getComponent<WaterVehicleScript>();
    // The start value of -100 lies below any expected height, so the first sample replaces it.
    float deepest = 0.0f, highest = -100.0f;
    // At 40 frames per second this is two minutes, time enough to reach the depth and settle
    // there.
    for (int i = 0; i < 120 * 40; ++i) {
        w.frame();
        deepest = std::min(deepest, v->centerOfMassHeight());
        highest = std::max(highest, v->centerOfMassHeight());
    }
    ASSERT_NE(dynamic_cast<PatrolBehaviourScript*>(v->behaviourScript.get()), nullptr);
    EXPECT_LT(deepest, -15.0f);
    EXPECT_GT(deepest, -30.0f);
    EXPECT_LT(highest, 1.0f);

    // Stopped, with a full rise order: up to the surface, and no higher.
    v->behaviourScript->setEnabled(false);
    auto* orders = sub->addComponent<Orders>();
    v->behaviourScript = orders;
    orders->thrust = 0.0f;
    orders->pitch = 1.0f;
    // Reset, because the peak of the first phase includes the start at the surface and would hide
    // what happens during the rise.
    highest = -100.0f;
    for (int i = 0; i < 90 * 40; ++i) {
        w.frame();
        highest = std::max(highest, v->centerOfMassHeight());
    }
    EXPECT_LT(highest, 2.0f) << "a little overshoot at most";
    EXPECT_GT(v->centerOfMassHeight(), -1.0f);
    EXPECT_LT(v->centerOfMassHeight(), 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Fighting

TEST(FightingBehaviour, DecidesByDistanceWithStrictBounds) {
    const float radius = 1000.0f;
    // Taken from the class constant, so the cases stay on the boundary if the share changes. A
    // distance equal to a bound belongs to the outer band: exactly 1000 is already out of the find
    // radius.
    const float near = FightingBehaviourScript::nearShare * radius;
    struct Case {
        float distance;
        const char* battleState;
        const char* pursuitState; // "" when it gives up roaming
    };
    for (const Case c : {Case{near - 1, "nearPursuit", "nearPursuit"}, Case{near, "pursuit", "pursuit"},
                         Case{radius - 1, "pursuit", "pursuit"}, Case{radius, "distancePursuit", ""}}) {
        ComputerWorld w(GameType::BATTLE);
        WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, c.distance});
        auto* battle = w.driven<BattleBehaviourScript>("Friend", {0, 0, 0}, radius);
        // The target is set by hand and the decision called directly, with no frame in between, so
        // no vehicle drifts and the distance is exactly the one in the case.
        battle->enemyTransform = enemy->transform();
        battle->changeStateBasedOnTargetDistance();
        EXPECT_EQ(battle->state, c.battleState) << c.distance;

        auto* pursuit = w.driven<PursuitBehaviourScript>("Friend", {0, 0, 0}, radius);
        pursuit->enemyTransform = enemy->transform();
        pursuit->changeStateBasedOnTargetDistance();
        if (*c.pursuitState)
            EXPECT_EQ(pursuit->state, c.pursuitState) << c.distance;
        else
            EXPECT_NE(dynamic_cast<RandomBehaviourScript*>(pursuit->vehicleScript->behaviourScript.get()),
                      nullptr);
    }
}

TEST(FightingBehaviour, StartsInPursuitBacksOffBarriersAndGivesUpWithoutATarget) {
    ComputerWorld w(GameType::BATTLE);
    // The enemy is registered before the friend is made, which lets the new behaviour find it
    // without waiting for a frame.
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 200});
    auto* battle = w.driven<BattleBehaviourScript>("Friend", {0, 0, 0});
    WaterVehicleScript* v = battle->vehicleScript.get();
    EXPECT_EQ(battle->enemyTransform.get(), enemy->transform());
    w.frame();
    EXPECT_EQ(battle->state, "pursuit");
    w.frame();
    EXPECT_FLOAT_EQ(battle->thrust, 0.75f);
    EXPECT_GT(battle->roll, -0.8f);

    v->isOnBarrier = true;
    w.frame();
    EXPECT_EQ(battle->state, "back");
    EXPECT_FLOAT_EQ(v->health, 98.5f);
    // Raised again while the vehicle is already backing off. The flag costs nothing now but stays
    // up, so when the retreat ends it takes another 1.5, from 98.5 to 97, and starts a second
    // retreat.
    v->isOnBarrier = true;
    w.frame();
    EXPECT_FLOAT_EQ(v->health, 98.5f) << "no charge while backing off";
    EXPECT_FLOAT_EQ(battle->thrust, -0.7f);
    w.seconds(13.1);
    EXPECT_EQ(battle->state, "back") << "charged again as soon as it left";
    EXPECT_FLOAT_EQ(v->health, 97.0f);

    // A deep submarine does not hold the target update: back to roaming.
    enemy->transform()->setPosition({0, -30, 200});
    w.seconds(3.1);
    EXPECT_NE(dynamic_cast<RandomBehaviourScript*>(v->behaviourScript.get()), nullptr);
}

TEST(FightingBehaviour, FiresItsGunsAtTheEnemyAndOneTorpedoPerVisit) {
    ComputerWorld w(GameType::BATTLE);
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 300});
    GameObject* ship =
        Object::instantiate(Resources::load("ComputerShips/Corvette"), {0, 0, 0}, Rotations::identity());
    ASSERT_NE(ship, nullptr);
    ship->setTag("Friend");
    ship->setLayer(LayerMask::nameToLayer("Friend"));
    ship->setActive(true);
    auto* v = ship->getComponent<WaterVehicleScript>();
    BattleManager::instance().vehicleBornEvent(v->getInstanceID(), v);
    w.frame();
    ASSERT_NE(v->behaviourScript.get(), nullptr);
    // The prefab brings its own behaviour, so the mode is changed through it. The returned script
    // is the one that drives the ship from here on.
    auto* battle = v->behaviourScript->changeBehaviorMode<BattleBehaviourScript>();
    ASSERT_FALSE(v->weapons.guns.empty());
    w.frame(2);
    EXPECT_EQ(battle->state, "pursuit");
    for (const Ref<GunScript>& gun : v->weapons.guns) {
        ASSERT_TRUE(gun);
        // The guns aim 2 above the enemy's position, not at its origin.
        EXPECT_EQ(gun->targetPosition, enemy->transform()->position() + Vector3(0, 2, 0));
    }
    // Counts the torpedoes that exist at the moment, so a torpedo that was gone would drop out of
    // the number.
    auto torpedoes = [&] {
        int n = 0;
        for (GameObject* o : w.world.allObjects())
            n += o->getComponent<TorpedoScript>() != nullptr;
        return n;
    };
    // Ten loaded torpedoes make sure that an empty magazine cannot be the reason for a single
    // launch.
    v->weapons.weaponList.assign(10, v->weapons.defaultTorpedoName);
    battle->changeState("torpedo");
    w.frame();
    EXPECT_EQ(torpedoes(), 1);
    EXPECT_FLOAT_EQ(battle->thrust, 0.5f);
    w.seconds(4);
    EXPECT_EQ(torpedoes(), 1) << "one torpedo per visit";
    EXPECT_EQ(battle->state, "torpedo");
}

TEST(FightingBehaviour, AlarmFromATeamMateSetsTheEnemy) {
    ComputerWorld w(GameType::BATTLE);
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 200});
    auto* battle = w.driven<BattleBehaviourScript>("Friend", {0, 0, 0});
    // With an enemy at 200 the behaviour already has a target when it is made, so a null alarm
    // does not just do nothing: it overwrites that target. No frame runs here, so no new search
    // fills it in again.
    battle->alarmFromTeamMate(nullptr);
    EXPECT_EQ(battle->enemyTransform.get(), nullptr);
    battle->alarmFromTeamMate(enemy->transform());
    EXPECT_EQ(battle->enemyTransform.get(), enemy->transform());
}

} // namespace
} // namespace iw::test
