// Shells on real physics: direct hits, misses on scenery and water, splash damage to the player,
// the lifetime, the boundary, and the layer matrix that keeps each side's shells off its own ships.
#include <gtest/gtest.h>

#include "weapons/WeaponsWorld.h"

namespace iw::test {
namespace {

/// The sea: a big trigger on the "Water" layer whose top is at height 0.
void sea() {
    // The box is 100 high and centred at -50, which puts its top at exactly 0. As a trigger it
    // reports a shell entering without stopping it as a solid would.
    GameObject* water = GameTestWorld::onLayer("Sea", "Water");
    water->transform()->setPosition(Vector3(0, -50, 0));
    auto* box = water->addComponent<BoxCollider>();
    box->setSize(Vector3(2000, 100, 2000));
    box->setIsTrigger(true);
}

/// A shell of `side` thrown from `from` with `velocity`, dealing `damage`.
BulletScript* shell(const std::string& side, const Vector3& from, const Vector3& velocity, float damage = 20.0f) {
    // The heavy shell lives the full 8 s.
    GameObject* object = Object::instantiate(Resources::load("Shells/Shell_heavy"), from, Rotations::lookRotation(velocity));
    // The side's own layer goes into ignoreLayer, while the shell itself moves to a projectile
    // layer. Every side but "Enemy" shares "FriendBullet", so a player's and a friend's shells
    // meet the same layers.
    const int sideLayer = LayerMask::nameToLayer(side);
    object->setLayer(LayerMask::nameToLayer(side == "Enemy" ? "EnemyBullet" : "FriendBullet"));
    auto* b = object->getComponent<BulletScript>();
    b->ignoreLayer = sideLayer;
    b->damage = damage;
    b->ownerId = 77;
    // Woken only after its layer, damage and owner are set, so it does not start with the
    // template's values. The push comes last; VelocityChange leaves mass out, so `velocity` is the
    // real starting speed.
    object->setActive(true);
    object->getComponent<Rigidbody>()->addForce(velocity, ForceMode::VelocityChange);
    return b;
}

// Counts living objects whose name begins with `name`. rfind with position 0 can match only at the
// start, so an ending added to a copy's name does no harm.
int effects(const std::string& name) {
    int n = 0;
    for (GameObject* o : World::current()->allObjects())
        if (o->isAlive() && o->name().rfind(name, 0) == 0) ++n;
    return n;
}

TEST(Shells, ADirectHitDamagesTheVehicleOnceAndCreditsTheShooter) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 100));
    // 40 units at 200 per second take 0.2 s, so half a second leaves time for a second hit if the
    // shell were to count twice. 100 - 30 gives the 70 expected.
    shell("Player", Vector3(0, 0.5f, 60), Vector3(0, 0, 200), 30.0f);
    w.seconds(0.5);
    EXPECT_FLOAT_EQ(enemy->health, 70.0f);
    EXPECT_TRUE(WeaponsWorld::all<BulletScript>().empty());
    EXPECT_EQ(effects("ShellExplosion"), 1);
    // Lowered so that the next hit of 30 is fatal; the owner's id 77 is then expected as the
    // destroyer.
    enemy->health = 10.0f;
    // Starts from where the enemy is now, since the first hit may have moved it.
    shell("Player", enemy->position() + Vector3(0, 0, -30), Vector3(0, 0, 200), 30.0f);
    w.seconds(0.5);
    EXPECT_EQ(enemy->destroyedByViewId, 77);
}

TEST(Shells, AHitOnTheSuperstructureCountsAsAHitOnTheVehicle) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 100));
    GameObject* deckhouse = GameObject::create("Deckhouse");
    // `false` keeps the local values instead of the world position, so the deckhouse sits on the
    // vehicle and not at the origin.
    deckhouse->transform()->setParent(enemy->transform(), false);
    deckhouse->transform()->setLocalPosition(Vector3(0, 3, 0));
    // Centred at height 3 and 4 high, the box spans 1 to 5, and the shell flies in at its middle.
    // The damage must reach the vehicle although the collider belongs to a child.
    deckhouse->addComponent<BoxCollider>()->setSize(Vector3(3, 4, 4));
    w.frame(); // the vehicle's first frame brings its parts onto its side
    EXPECT_EQ(deckhouse->layer(), enemy->gameObject()->layer());
    shell("Player", Vector3(0, 3, 60), Vector3(0, 0, 200), 30.0f);
    w.seconds(0.5);
    EXPECT_FLOAT_EQ(enemy->health, 70.0f);
}

TEST(Shells, AHitOnSceneryIsAMissThatDamagesNobody) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 104));
    GameObject* rock = GameTestWorld::onLayer("Rock", "Default");
    rock->transform()->setPosition(Vector3(0, 0.5f, 100));
    // The rock fills z from 99 to 101, directly in front of the enemy at 104. A shell that went
    // through, or harmed what is close behind, would show in the enemy's health.
    rock->addComponent<BoxCollider>()->setSize(Vector3(6, 6, 2));
    shell("Player", Vector3(0, 0.5f, 60), Vector3(0, 0, 200));
    w.seconds(0.5);
    EXPECT_FLOAT_EQ(enemy->health, 100.0f);
    EXPECT_EQ(effects("Splash"), 1);
    EXPECT_EQ(effects("ShellExplosion"), 0);
}

// Who fires, how far from the player the shell lands, and the player's health afterwards, starting
// from 100.
struct SplashCase {
    const char* shooter;
    float distance;
    float health;
};

TEST(Shells, AShellLandingInTheWaterNearThePlayerSplashesThePlayerWhoeverFiredIt) {
    // Half the shell's damage, then the player's own 35 %: 20 × 0.5 × 0.35 = 3.5.
    for (const SplashCase c : {SplashCase{"Enemy", 8, 96.5f}, SplashCase{"Player", 8, 96.5f},
                               SplashCase{"Enemy", 12, 100.0f}}) {
        WeaponsWorld w;
        sea();
        WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
        player->behaviourType = WaterVehicleScript::BehaviourType::Human;
        // Set by hand to match the vehicle, so the place recorded for the player agrees with the
        // distance in the case.
        Registry::playerCurrentPosition = player->position();
        // Falls from height 4 at 40 per second, reaching the water after about 0.1 s. The default
        // damage of 20 applies.
        shell(c.shooter, Vector3(c.distance, 4, 0), Vector3(0, -40, 0));
        w.seconds(0.5);
        EXPECT_FLOAT_EQ(player->health, c.health) << c.shooter << " " << c.distance;
        EXPECT_TRUE(WeaponsWorld::all<BulletScript>().empty());
        EXPECT_EQ(effects("Splash"), 1);
    }
}

TEST(Shells, AShellThatHitsNothingBurstsAfterEightSecondsWhereItIsAndTheBoundaryRemovesOthers) {
    WeaponsWorld w;
    // This shell moves slowly along z and stays clear of the boundary, so only its lifetime can
    // end it.
    shell("Enemy", Vector3(0, 50, 0), Vector3(0, 0, 10));
    GameObject* boundary = GameTestWorld::onLayer("Boundary", "Default");
    boundary->transform()->setPosition(Vector3(100, 50, 0));
    boundary->addComponent<BoxCollider>()->setSize(Vector3(2, 100, 100));
    // Needs just under 0.2 s to cover the 19 units to the boundary's near face at x = 99, so it is
    // gone by the first check.
    shell("Enemy", Vector3(80, 50, 0), Vector3(100, 0, 0));
    w.seconds(1.0);
    EXPECT_EQ(WeaponsWorld::all<BulletScript>().size(), 1u);
    // The rock in the scenery test is on the same layer and does leave a splash, so the layer
    // alone does not set the boundary apart.
    EXPECT_EQ(effects("Splash"), 0); // the boundary leaves nothing behind
    // 7.9 s in all, just before the end of the 8 s life; the next 0.2 s cross it.
    w.seconds(6.9);
    EXPECT_EQ(WeaponsWorld::all<BulletScript>().size(), 1u);
    w.seconds(0.2);
    EXPECT_TRUE(WeaponsWorld::all<BulletScript>().empty());
    EXPECT_EQ(effects("Splash"), 1);
}

// `collides` is the opposite of what the physics call returns, which tells whether the pair is
// ignored.
struct MatrixCase {
    const char* shells;
    const char* layer;
    bool collides;
};

// Reads the matrix directly, without firing. Torpedoes of both sides share one layer that meets
// "Player" and "Enemy" alike, so the matrix cannot spare the launcher's side; for them that is
// left to the script's ignoreLayer.
TEST(LayerMatrix, EachSidesProjectilesPassItsOwnVehiclesAndStrikeTheOthers) {
    WeaponsWorld w;
    for (const MatrixCase c : {MatrixCase{"FriendBullet", "Player", false}, MatrixCase{"FriendBullet", "Friend", false},
                               MatrixCase{"FriendBullet", "Enemy", true}, MatrixCase{"FriendBullet", "Neutral", true},
                               MatrixCase{"EnemyBullet", "Enemy", false}, MatrixCase{"EnemyBullet", "Player", true},
                               MatrixCase{"EnemyBullet", "Friend", true}, MatrixCase{"EnemyBullet", "Neutral", true},
                               MatrixCase{"FriendBullet", "Water", true}, MatrixCase{"EnemyBullet", "Water", true},
                               MatrixCase{"FriendBullet", "Terrain", true}, MatrixCase{"EnemyBullet", "FriendBullet", false},
                               MatrixCase{"Torpedo", "Torpedo", false}, MatrixCase{"Torpedo", "Player", true},
                               MatrixCase{"Torpedo", "Enemy", true}, MatrixCase{"Torpedo", "EnemyBullet", false}})
        EXPECT_EQ(!Physics::getIgnoreLayerCollision(LayerMask::nameToLayer(c.shells), LayerMask::nameToLayer(c.layer)),
                  c.collides)
            << c.shells << " / " << c.layer;
}

TEST(LayerMatrix, AFriendlyShellFliesThroughAFriendAndStrikesTheEnemyBehind) {
    WeaponsWorld w;
    WaterVehicleScript* friendly = w.armed("Friend", Vector3(0, 0, 80));
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 120));
    // The shell's ignoreLayer is "Player", not "Friend", so it is the matrix that lets it through
    // the friend at 80. It reaches the enemy at 120 after about 0.32 s, and 100 - 25 leaves 75.
    shell("Player", Vector3(0, 0.5f, 40), Vector3(0, 0, 250), 25.0f);
    w.seconds(0.6);
    EXPECT_FLOAT_EQ(friendly->health, 100.0f);
    EXPECT_FLOAT_EQ(enemy->health, 75.0f);
}

} // namespace
} // namespace iw::test
