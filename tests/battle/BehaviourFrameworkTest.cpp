/*
 * Checks the rules shared by the vehicle behaviours: steering, state changes, switching from one
 * behaviour to another, detecting enemies and drawing debug lines. A roaming behaviour is put on a
 * registered friend, a detection or a switch is called on it, and the test then looks at which
 * behaviour the vehicle points to, which ones are enabled and what enemy and state they hold. A
 * replaced behaviour stays on the object in a disabled state, and its timed calls go on firing,
 * which several tests rely on. The fighting kinds are small test classes installed through static
 * switches, so the world that installs them also removes them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/BattleWorld.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "data/Registry.h"
#include "platform/render.h"

namespace iw::test {
namespace {

using GameType = GameManager::GameType;
using FightingMode = AbstractBehaviourScript::FightingMode;

/// The roaming kind: counts its repeating timed call.
class RoamBehaviour : public AbstractBehaviourScript {
public:
    // Reached by its name through invokeRepeating, so it works only because the world registers it
    // under "tick".
    void tick() { ++ticks; }
    int ticks = 0;
};
/// Stand-ins for the two fighting kinds the detections switch to.
class ChaseBehaviour : public AbstractBehaviourScript {};
class FightBehaviour : public AbstractBehaviourScript {};

// A battle world that can also switch behaviours. It must exist before a detection is expected to
// change the mode, and its lifetime limits how long the static switches refer to the test kinds.
class BehaviourWorld : public BattleWorld {
public:
    explicit BehaviourWorld(GameType type = GameType::BATTLE) : BattleWorld(type) {
        // The method is bound to a string because the timed calls look it up by name. The two
        // fighting kinds have no timed calls of their own and need just the type.
        ComponentRegistry::add<RoamBehaviour, AbstractBehaviourScript>("TestRoamBehaviour")
            .method("tick", &RoamBehaviour::tick);
        ComponentRegistry::add<ChaseBehaviour, AbstractBehaviourScript>("TestChaseBehaviour");
        ComponentRegistry::add<FightBehaviour, AbstractBehaviourScript>("TestFightBehaviour");
        // A switch receives the behaviour that made the detection and returns the one that takes
        // over. The tests below expect this one in free roaming and the Battle one in a battle.
        AbstractBehaviourScript::setFightingModeSwitch(FightingMode::Pursuit, [](AbstractBehaviourScript& b) {
            return b.changeBehaviorMode<ChaseBehaviour>();
        });
        AbstractBehaviourScript::setFightingModeSwitch(FightingMode::Battle, [](AbstractBehaviourScript& b) {
            return b.changeBehaviorMode<FightBehaviour>();
        });
    }
    // The switches and the player's position are static. Left in place, they would make a later
    // test change to these test kinds or find a player it never placed.
    ~BehaviourWorld() {
        AbstractBehaviourScript::setFightingModeSwitch(FightingMode::Pursuit, nullptr);
        AbstractBehaviourScript::setFightingModeSwitch(FightingMode::Battle, nullptr);
        Registry::playerCurrentPosition = Vector3(0, 0, 0);
    }

    /// A roaming friend at `position` (facing +z), driven by a RoamBehaviour.
    RoamBehaviour* roamer(const Vector3& position = {0, 0, 0}, const std::string& side = "Friend") {
        // The vehicle goes into its side's roster, which the battle queries search, and is then
        // pointed at the new behaviour by hand. A test can so compare the active behaviour with
        // the returned one from the start.
        WaterVehicleScript* v = registered(side, position);
        auto* b = v->gameObject()->addComponent<RoamBehaviour>();
        v->behaviourScript = b;
        return b;
    }
};

// ---------------------------------------------------------------------------------------------
// Steering rule and small operations

TEST(SteeringRule, ZeroAheadAndAsternFullHelmSquareToEitherSide) {
    BehaviourWorld w;
    RoamBehaviour* b = w.roamer();
    b->transform()->setEulerAngles({0, 90, 0}); // facing +x, starboard is -z
    struct Case {
        Vector3 direction;
        float roll;
    };
    // The roll is 0.8 times the sine of the angle off the bow, so 45 degrees gives 0.8 * 0.707,
    // about 0.566.
    const float diagonal = 0.8f * std::sin(45.0f * Mathf::Deg2Rad);
    // Starboard is positive and port negative, and the length of the direction has no influence: 5
    // units to starboard give 0.8 and 1 unit to port gives -0.8. Dead astern gives 0 just like
    // dead ahead, since the sine of 180 degrees is 0. The last case is 135 degrees to port and has
    // the same size as 45 degrees.
    for (const Case& c : {Case{{1, 0, 0}, 0.0f}, Case{{-3, 0, 0}, 0.0f}, Case{{0, 0, -5}, 0.8f},
                          Case{{0, 0, 1}, -0.8f}, Case{{1, 0, -1}, diagonal}, Case{{-1, 0, 1}, -diagonal}})
        EXPECT_NEAR(b->getRollTowardsDirection(c.direction), c.roll, 1e-4f)
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;

    // A position is first turned into a direction from the vehicle, which stands at the origin: -z
    // is starboard, hence full positive roll.
    b->targetPosition = Vector3(0, 0, -40);
    EXPECT_NEAR(b->getRollTowardsTargetPosition(), 0.8f, 1e-4f);
    b->targetDirection = Vector3(0, 0, 7);
    EXPECT_NEAR(b->getRollTowardsTargetDirection(), -0.8f, 1e-4f);
}

TEST(BehaviourBasics, EnemyDistanceRandomDurationsAndStateChange) {
    BehaviourWorld w;
    RoamBehaviour* b = w.roamer({0, 0, 0});
    // Without an enemy the distance is a very large number instead of an error, so comparisons
    // with a radius simply fail.
    EXPECT_EQ(b->getEnemyDistance(), 100000.0f);
    // 30 and 40 along the two axes give the square root of 900 + 1600, which is 50.
    b->enemyTransform = w.vehicle("Enemy", {30, 0, 40})->transform();
    EXPECT_FLOAT_EQ(b->getEnemyDistance(), 50.0f);

    float lo = 1e9f, hi = -1e9f;
    // A value of 10 is spread from half to one and a half times itself, 5 to 15. The outer checks
    // hold for any draw; the inner ones, below 6 and above 14, need enough draws to come near both
    // ends, which 400 provide.
    for (int i = 0; i < 400; ++i) {
        float v = b->getRandValue(10);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 5.0f);
    EXPECT_LE(hi, 15.0f);
    EXPECT_LT(lo, 6.0f);
    EXPECT_GT(hi, 14.0f);

    EXPECT_TRUE(b->timer.startTimer(5));
    // The timer was armed for 5 seconds just before and no time has passed, so a second successful
    // start shows that the change of state cleared it.
    b->changeState("forward");
    EXPECT_EQ(b->state, "forward");
    EXPECT_TRUE(b->timer.startTimer(5)) << "a new state arms its timer afresh";
}

TEST(BehaviourBasics, DeathActionRemovesOnlyTheBehaviour) {
    BehaviourWorld w;
    RoamBehaviour* b = w.roamer();
    // The reference turns null when the behaviour is destroyed, whereas the plain pointer would be
    // left dangling. The vehicle is fetched beforehand for the same reason.
    Ref<RoamBehaviour> ref(b);
    WaterVehicleScript* v = b->vehicleScript.get();
    ASSERT_NE(v, nullptr);
    b->doDeathAction();
    // The removal is checked after a frame has run, not straight after the call.
    w.frame();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_NE(v->gameObject()->getComponent<WaterVehicleScript>(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Behaviour switch

TEST(BehaviourSwitch, SameKindReturnsTheActiveOneAndChangesNothing) {
    BehaviourWorld w;
    RoamBehaviour* b = w.roamer();
    EXPECT_EQ(b->changeBehaviorMode<RoamBehaviour>(), b);
    EXPECT_TRUE(b->enabled());
    EXPECT_EQ(b->vehicleScript->behaviourScript.get(), b);
}

TEST(BehaviourSwitch, SwitchingBackResumesTheOldStateWithFreshTimers) {
    BehaviourWorld w;
    RoamBehaviour* roam = w.roamer();
    WaterVehicleScript* v = roam->vehicleScript.get();
    // State, timer and thrust get recognisable values, so that the way back can show which of them
    // survive: state and thrust do, the timer does not.
    roam->changeState("left");
    roam->timer.startTimer(30);
    roam->thrust = -0.5f;

    ChaseBehaviour* chase = roam->changeBehaviorMode<ChaseBehaviour>();
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(v->behaviourScript.get(), chase);
    EXPECT_FALSE(roam->enabled());
    EXPECT_TRUE(chase->state.empty()) << "a fresh behaviour has no state yet";
    EXPECT_EQ(chase->vehicleScript.get(), v);

    // The old roamer is found again and enabled, not replaced by a new one. That is why its state
    // and thrust are still there and why the object ends with two behaviours, not three.
    EXPECT_EQ(chase->changeBehaviorMode<RoamBehaviour>(), roam);
    EXPECT_EQ(v->behaviourScript.get(), roam);
    EXPECT_TRUE(roam->enabled());
    EXPECT_FALSE(chase->enabled());
    EXPECT_EQ(roam->state, "left");
    EXPECT_EQ(roam->thrust, -0.5f);
    // Thirty seconds were running when the roamer was left. A start that succeeds now means the
    // switch reset the timer.
    EXPECT_TRUE(roam->timer.startTimer(1)) << "the entry actions of the state run again";
    EXPECT_EQ(v->gameObject()->getComponents<AbstractBehaviourScript>().size(), 2u);
}

TEST(BehaviourSwitch, ADisabledCallerSwitchingToItsOwnKindStaysEnabled) {
    BehaviourWorld w;
    RoamBehaviour* roam = w.roamer();
    ChaseBehaviour* chase = roam->changeBehaviorMode<ChaseBehaviour>();
    ASSERT_FALSE(roam->enabled());

    // A timed call firing on the disabled roamer brings its own kind back: the vehicle must not
    // end up following a behaviour that runs no frame steps.
    EXPECT_EQ(roam->changeBehaviorMode<RoamBehaviour>(), roam);
    EXPECT_EQ(roam->vehicleScript->behaviourScript.get(), roam);
    EXPECT_TRUE(roam->enabled());
    EXPECT_TRUE(chase->enabled()) << "the previously active behaviour is not the caller";
}

TEST(BehaviourSwitch, TheDisabledCallersRepeatingCallKeepsReAimingTheActiveBehaviour) {
    BehaviourWorld w;
    RoamBehaviour* roam = w.roamer({0, 0, 0});
    WaterVehicleScript* far = w.registered("Enemy", {0, 0, 400});
    // Both calls are scheduled on the roamer and keep firing after it has been disabled. The first
    // is the detection under test, the second merely proves that the calls still run.
    roam->invokeRepeating("changeModeIfEnemyVisible", 0.5f, 0.5f);
    roam->invokeRepeating("tick", 0.5f, 0.5f);

    // Just past the first firing at 0.5 seconds. The enemy at 400 is found, the fighting behaviour
    // takes over and the caller keeps the state "pursuit".
    w.seconds(0.6);
    auto* fight = dynamic_cast<FightBehaviour*>(roam->vehicleScript->behaviourScript.get());
    ASSERT_NE(fight, nullptr);
    EXPECT_FALSE(roam->enabled());
    EXPECT_EQ(roam->state, "pursuit");
    EXPECT_EQ(fight->enemyTransform.get(), far->transform());

    int ticks = roam->ticks;
    // Closer than the first enemy, 100 against 400. The next firing, at 1.0 seconds, comes from
    // the disabled roamer and has to re-aim the existing fighting behaviour without creating
    // another.
    WaterVehicleScript* near = w.registered("Enemy", {0, 0, 100});
    w.seconds(0.5);
    EXPECT_GT(roam->ticks, ticks);
    EXPECT_EQ(fight->enemyTransform.get(), near->transform());
    EXPECT_EQ(roam->vehicleScript->behaviourScript.get(), fight);
}

// ---------------------------------------------------------------------------------------------
// Enemy detections

TEST(FindEnemy, FreeRoamingChasesANearPlayerAndStops) {
    BehaviourWorld w(GameType::FREE);
    RoamBehaviour* b = w.roamer({0, 0, 0});
    // The player's distance is compared inclusively: 500 still starts the chase and 501 in the
    // next test does not. The battle query for enemies is strict and leaves out one at exactly
    // 500.
    Registry::playerCurrentPosition = Vector3(0, 0, 500); // exactly at the find radius
    b->findEnemy();
    EXPECT_NE(dynamic_cast<ChaseBehaviour*>(b->vehicleScript->behaviourScript.get()), nullptr);
    EXPECT_EQ(b->state, "pursuit");
    EXPECT_FALSE(b->isInvoking("findEnemy"));
}

TEST(FindEnemy, FreeRoamingPlayerFarOnlyReschedules) {
    BehaviourWorld w(GameType::FREE);
    RoamBehaviour* b = w.roamer({0, 0, 0});
    Registry::playerCurrentPosition = Vector3(0, 0, 501);
    // Finding nobody, the check schedules itself again and leaves the roamer active.
    b->findEnemy();
    EXPECT_EQ(b->vehicleScript->behaviourScript.get(), b);
    EXPECT_TRUE(b->isInvoking("findEnemy"));
}

TEST(FindEnemy, BattleAimsTheFightingBehaviourAndKeepsCheckingEverySecond) {
    BehaviourWorld w;
    RoamBehaviour* b = w.roamer({0, 0, 0});
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 300});
    b->findEnemy();
    auto* fight = dynamic_cast<FightBehaviour*>(b->vehicleScript->behaviourScript.get());
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->enemyTransform.get(), enemy->transform());
    EXPECT_TRUE(b->state.empty()) << "findEnemy leaves the caller's state alone";

    WaterVehicleScript* nearer = w.registered("Enemy", {0, 0, 50});
    // Long enough for the check that findEnemy scheduled one second ahead. The newcomer at 50 is
    // nearer than the first enemy at 300, so the aim has to move.
    w.seconds(1.1);
    EXPECT_EQ(fight->enemyTransform.get(), nearer->transform())
        << "the rescheduled check fired on the disabled caller";
}

TEST(FindEnemy, DeadVehicleChecksOnceWithoutRescheduling) {
    BehaviourWorld w;
    RoamBehaviour* b = w.roamer({0, 0, 0});
    // Health 0 does not stop the current check, which still switches to the fighting behaviour; it
    // only keeps the check from being scheduled again.
    b->vehicleScript->health = 0;
    w.registered("Enemy", {0, 0, 100});
    b->findEnemy();
    EXPECT_NE(dynamic_cast<FightBehaviour*>(b->vehicleScript->behaviourScript.get()), nullptr);
    EXPECT_FALSE(b->isInvoking("findEnemy"));
}

TEST(FindEnemy, OnlineGamesOnlyRescheduleAndChangeModeDoesNothing) {
    for (GameType type : {GameType::ONLINE_BATTLE, GameType::ONLINE_ARENA}) {
        BehaviourWorld w(type);
        RoamBehaviour* b = w.roamer({0, 0, 0});
        w.registered("Enemy", {0, 0, 10});
        // An enemy in the roster and a player, each 10 away, would set off the battle or the free
        // roaming detection. In online games neither may change the behaviour, the enemy or the
        // state.
        Registry::playerCurrentPosition = Vector3(0, 0, 10);
        b->findEnemy();
        EXPECT_TRUE(b->isInvoking("findEnemy"));
        b->changeModeIfEnemyVisible();
        EXPECT_EQ(b->vehicleScript->behaviourScript.get(), b);
        EXPECT_EQ(b->enemyTransform.get(), nullptr);
        EXPECT_TRUE(b->state.empty());
    }
}

TEST(ChangeModeIfEnemyVisible, BattleWithNoOpponentInsideTheRadiusStays) {
    BehaviourWorld w;
    RoamBehaviour* b = w.roamer({0, 0, 0});
    // Exactly at the find radius, which the battle query does not count as inside.
    w.registered("Enemy", {0, 0, 500});
    b->changeModeIfEnemyVisible();
    EXPECT_EQ(b->vehicleScript->behaviourScript.get(), b);
    EXPECT_TRUE(b->state.empty());
    EXPECT_FALSE(b->isInvoking("changeModeIfEnemyVisible")) << "it never reschedules itself";
}

TEST(EnemyDetection, WithoutAFightingBehaviourInstalledOnlyTheSwitchIsSkipped) {
    BehaviourWorld w;
    // Takes away the switch the world has just installed. The detection must still record the
    // enemy and the state on the caller, which stays the active behaviour because nothing takes
    // over.
    AbstractBehaviourScript::setFightingModeSwitch(FightingMode::Battle, nullptr);
    RoamBehaviour* b = w.roamer({0, 0, 0});
    WaterVehicleScript* enemy = w.registered("Enemy", {0, 0, 100});
    b->changeModeIfEnemyVisible();
    EXPECT_EQ(b->vehicleScript->behaviourScript.get(), b);
    EXPECT_EQ(b->enemyTransform.get(), enemy->transform());
    EXPECT_EQ(b->state, "pursuit");
}

// ---------------------------------------------------------------------------------------------
// Debug lines

TEST(DebugLines, ShownOnlyWithTheSwitchOnAndBrieflyOnly) {
    BehaviourWorld w;
    RoamBehaviour* b = w.roamer({0, 0, 0});
    b->targetDirection = Vector3(0, 0, 2);
    b->targetPosition = Vector3(10, 0, 10);
    b->drawDebugLines();
    EXPECT_TRUE(b->getComponentsInChildren<LineRenderer>(true).empty());

    // The flag is static, so it is on for this one call and off again before the checks. A failing
    // assertion then cannot leave it set for other tests.
    AbstractBehaviourScript::showDebugLines = true;
    b->drawDebugLines();
    AbstractBehaviourScript::showDebugLines = false;
    std::vector<LineRenderer*> lines = b->getComponentsInChildren<LineRenderer>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->startColor, Color::yellow());
    // The direction line is drawn 3 above the water plane and far ahead, while the target line
    // ends at the target position itself, without that lift.
    EXPECT_EQ(lines[0]->positions.at(1), Vector3(0, 3, 2000));
    EXPECT_EQ(lines[1]->startColor, Color::red());
    EXPECT_EQ(lines[1]->positions.at(1), Vector3(10, 0, 10));
    // The lines remove themselves after a short time; 0.2 seconds later none is found.
    w.seconds(0.2);
    EXPECT_TRUE(b->getComponentsInChildren<LineRenderer>().empty());
}

} // namespace
} // namespace iw::test
