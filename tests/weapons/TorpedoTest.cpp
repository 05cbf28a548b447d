// Torpedoes on real physics: arming, what they pass and what they strike, the hit reward, the
// strength upgrade, guidance within the cone, the end of life, the far-away vanish and the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "data/Vehicles.h"
#include "weapons/WeaponsWorld.h"

namespace iw::test {
namespace {

using Kind = TorpedoScript::TorpedoBehaviour;

/// A torpedo from its template, launched by a vehicle on `side` at `from` towards `to`.
TorpedoScript* launch(const std::string& side, const Vector3& from, const Vector3& to,
                      const std::string& name = "Torpedo", float damage = 50.0f) {
    GameObject* object = Object::instantiate(Resources::load("Torpedos/" + name));
    auto* t = object->getComponent<TorpedoScript>();
    // The launcher's layer, damage and owner are set before the torpedo is woken, so its first
    // frame already works with them.
    t->ignoreLayer = LayerMask::nameToLayer(side);
    t->damage = damage;
    t->ownerId = 42;
    // The position comes before lookAt, which works out the direction from where the torpedo
    // stands at that moment.
    object->transform()->setPosition(from);
    object->transform()->lookAt(to);
    object->setActive(true);
    return t;
}

// Collects the coins paid for torpedo hits. Each test gets a new fixture, so its list starts
// empty, but cases looped within one test share it.
class Torpedoes : public ::testing::Test {
protected:
    Torpedoes() {
        // The handler is shared by all torpedoes and holds a pointer to this fixture.
        TorpedoScript::setHitRewardHandler([this](int coins) { rewards.push_back(coins); });
    }
    // Without this, a hit in a later test would call into a fixture that no longer exists.
    ~Torpedoes() override { TorpedoScript::setHitRewardHandler(nullptr); }
    std::vector<int> rewards;
};

TEST_F(Torpedoes, APlayersTorpedoPassesItsOwnSideAndOtherTorpedoesAndStrikesAFriendWithAReward) {
    WeaponsWorld w;
    WaterVehicleScript* friendly = w.armed("Friend", Vector3(0, 0, 70));
    TorpedoScript* t = launch("Player", Vector3(0, 0, 0), Vector3(0, 0, 100));
    w.seconds(1.2); // armed
    // Contacts with the launcher's own layer and with other torpedoes are let pass.
    GameObject* buoy = GameTestWorld::onLayer("Buoy", "Player");
    // The contacts are handed over directly, so the script's own checks decide, whatever the layer
    // matrix would let through.
    Collision contact;
    contact.gameObject = buoy;
    t->onCollisionEnter(contact);
    GameObject* other = GameTestWorld::onLayer("Other torpedo", "Torpedo");
    contact.gameObject = other;
    t->onCollisionEnter(contact);
    EXPECT_FALSE(t->isExploded);
    // About 5.2 s after launch the torpedo has covered the 70 units to the friend. An exploded
    // torpedo stays for a while, which is why isExploded can still be read.
    w.seconds(4.0);
    EXPECT_TRUE(t->isExploded);
    EXPECT_FLOAT_EQ(friendly->health, 50.0f);
    // Exactly one reward of 50: neither of the two passed contacts paid anything, and the hit paid
    // once.
    EXPECT_EQ(rewards, std::vector<int>{50});
    // The friend survives with 50 health, so nobody is recorded as its destroyer.
    EXPECT_EQ(friendly->destroyedByViewId, 0);
    // Long enough for the exploded torpedo to be removed.
    w.seconds(3.1);
    EXPECT_TRUE(WeaponsWorld::all<TorpedoScript>().empty());
}

TEST_F(Torpedoes, ATorpedoIsHarmlessUntilArmedAndThenExplodesOnTerrain) {
    WeaponsWorld w;
    TorpedoScript* t = launch("Enemy", Vector3(0, 0, 0), Vector3(0, 0, 100));
    // The collider is off at launch and switched on within the next 1.1 s, so until then physics
    // cannot report a contact.
    EXPECT_FALSE(t->getComponent<BoxCollider>()->enabled());
    w.seconds(1.1);
    EXPECT_TRUE(t->getComponent<BoxCollider>()->enabled());
    GameObject* rock = GameTestWorld::onLayer("Rock", "Terrain");
    // Placed from the torpedo's present position, since it has been running for 1.1 s. The near
    // face is 28 units ahead, far enough not to overlap it.
    rock->transform()->setPosition(t->transform()->position() + Vector3(0, 0, 30));
    rock->addComponent<BoxCollider>()->setSize(Vector3(20, 10, 4));
    w.seconds(3.0);
    EXPECT_TRUE(t->isExploded);
    EXPECT_TRUE(rewards.empty());
}

// Who fires at whom, the torpedo's damage before the player's strength is applied, and the health
// left from 100.
struct StrengthCase {
    const char* shooter;
    const char* target;
    float damage;
    float health; // of the target after the hit
};

TEST_F(Torpedoes, ThePlayersStrengthRaisesThePlayersTorpedoesAndLowersEveryoneElses) {
    // Strength 40: the player's torpedo of 50 deals 60; an enemy's of 100 deals 90, of which the
    // player takes 35 %: 31.5.
    for (const StrengthCase c : {StrengthCase{"Player", "Enemy", 50, 40}, StrengthCase{"Enemy", "Player", 100, 68.5f}}) {
        WeaponsWorld w;
        Vehicle* model = GameManager::instance().getCurrentVehicleModel();
        ASSERT_NE(model, nullptr);
        model->strength.setValue(40);
        // Confirms that 40 was stored unchanged; otherwise the expected numbers below would rest
        // on another strength.
        ASSERT_FLOAT_EQ(model->strength.value(), 40.0f);
        WaterVehicleScript* target = w.armed(c.target, Vector3(0, 0, 60));
        // Only the human player's vehicle takes the reduced 35 %, so the enemy target is left as
        // it is.
        if (std::string(c.target) == "Player") target->behaviourType = WaterVehicleScript::BehaviourType::Human;
        launch(c.shooter, Vector3(0, 0, 0), Vector3(0, 0, 100), "Torpedo", c.damage);
        w.seconds(4.0);
        EXPECT_FLOAT_EQ(target->health, c.health) << c.shooter;
        EXPECT_EQ(target->destroyedByViewId, 0);
    }
}

TEST_F(Torpedoes, AHitOnADeadVehicleExplodesWithoutDamageOrReward) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 60));
    // Only the number is changed; the vehicle stays in the world as something to run into.
    enemy->health = 0.0f;
    TorpedoScript* t = launch("Player", Vector3(0, 0, 0), Vector3(0, 0, 100));
    w.seconds(4.0);
    EXPECT_TRUE(t->isExploded);
    // The health must stay at exactly 0 and not go below it.
    EXPECT_FLOAT_EQ(enemy->health, 0.0f);
    EXPECT_TRUE(rewards.empty());
}

// The target's angle from the torpedo's course, and whether the torpedo must turn. The edge of the
// cone lies between 30 and 40 degrees.
struct ConeCase {
    float degrees;
    bool turns;
};

TEST_F(Torpedoes, ASelfGuidedTorpedoFollowsOnlyATargetWithinItsCone) {
    for (const ConeCase c : {ConeCase{40, false}, ConeCase{30, true}}) {
        WeaponsWorld w;
        GameObject* target = GameObject::create("Target");
        const float r = c.degrees * Mathf::Deg2Rad;
        // 300 units away at the given angle: about (150, 0, 259.8) for 30 degrees and (192.8, 0,
        // 229.8) for 40.
        target->transform()->setPosition(Vector3(300 * std::sin(r), 0, 300 * std::cos(r)));
        TorpedoScript* t = launch("Enemy", Vector3(0, 0, 0), Vector3(0, 0, 100), "SmartTorpedo");
        t->targetTransform = target->transform();
        w.frame(4);
        // The torpedo was launched along z, so this angle is how far it has turned since.
        const float heading = Vectors::angle(t->transform()->forward(), Vector3(0, 0, 1));
        if (c.turns) EXPECT_GT(heading, 3.0f) << c.degrees;
        else EXPECT_LT(heading, 0.5f) << c.degrees;
    }
}

TEST_F(Torpedoes, ATorpedoThatMeetsNothingExplodesAfterSixtySecondsWhereItIs) {
    WeaponsWorld w;
    TorpedoScript* t = launch("Enemy", Vector3(0, 0, 0), Vector3(0, 0, 100));
    t->getComponent<Rigidbody>()->setDrag(50.0f); // keeps it within the freeze distance
    // The two waits end at 59.9 s and 60.1 s, on either side of the 60 s life.
    w.seconds(59.9);
    EXPECT_FALSE(t->isExploded);
    w.seconds(0.2);
    EXPECT_TRUE(t->isExploded);
}

TEST_F(Torpedoes, ATorpedoFarFromThePlayerVanishesWithoutExplodingInEveryGame) {
    for (GameManager::GameType game : {GameManager::GameType::FREE, GameManager::GameType::BATTLE}) {
        WeaponsWorld w(game);
        // A new capture for each game, so messages from the first pass cannot affect the second.
        LogCapture log;
        // Starts already beyond the vanish distance and heads further out, so two frames are
        // enough.
        launch("Enemy", Vector3(0, 0, 1301), Vector3(0, 0, 2000));
        w.frame(2);
        EXPECT_TRUE(WeaponsWorld::all<TorpedoScript>().empty());
        // An explosion asks for this sound, so the absence of the missing-sound message is taken
        // as a sign that none took place.
        EXPECT_FALSE(log.contains("AudioClip: no sound 'explosion'"));
    }
}

// `grows` tells whether the engine force must rise. In a battle that depends on both the side and
// the kind of torpedo; in the online arena even the self-guided one grows.
struct EngineCase {
    GameManager::GameType game;
    const char* side;
    const char* name;
    bool grows;
};

TEST_F(Torpedoes, ThePlayersStraightRunnerAndEveryOnlineTorpedoKeepAccelerating) {
    for (const EngineCase c : {EngineCase{GameManager::GameType::BATTLE, "Player", "Torpedo", true},
                               EngineCase{GameManager::GameType::BATTLE, "Player", "SmartTorpedo", false},
                               EngineCase{GameManager::GameType::BATTLE, "Enemy", "Torpedo", false},
                               EngineCase{GameManager::GameType::ONLINE_ARENA, "Player", "SmartTorpedo", true}}) {
        WeaponsWorld w(c.game);
        TorpedoScript* t = launch(c.side, Vector3(0, 0, 0), Vector3(0, 0, 100), c.name);
        const float before = t->engineForceValue;
        // Steps are counted instead of seconds because the force grows by 1 per physics step, so
        // ten steps must add exactly 10.
        for (int i = 0; i < 10; ++i)
            w.physicsStep();
        EXPECT_FLOAT_EQ(t->engineForceValue - before, c.grows ? 10.0f : 0.0f) << c.side << " " << c.name;
    }
}

TEST_F(Torpedoes, ATorpedoRunsAtTheSurface) {
    WeaponsWorld w;
    // The aim is at the same depth as the start, so the rise from -4 to the surface cannot come
    // from the launch direction.
    TorpedoScript* t = launch("Enemy", Vector3(0, -4, 0), Vector3(0, -4, 100));
    w.seconds(8.0);
    EXPECT_NEAR(t->transform()->position().y, 0.0f, 0.6f);
    // Shows that the torpedo kept running forward while it rose.
    EXPECT_GT(t->transform()->position().z, 100.0f);
}

} // namespace
} // namespace iw::test
