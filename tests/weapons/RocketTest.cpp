// Rockets and the nuclear blast on real physics: the flight states, the dive from above the target,
// losing the target, the nose cone while diving, the hit, and the blast's growth and lights.
#include <gtest/gtest.h>

#include <cmath>

#include "data/QualityManager.h"
#include "weapons/Nuclear_bomb.h"
#include "weapons/WeaponsWorld.h"

namespace iw::test {
namespace {

using State = RocketScript::RocketState;

// Returns the first living object that carries the blast script, or null when there is none.
// Objects already destroyed are skipped, so a blast that has ended is not found.
GameObject* blast() {
    for (GameObject* o : World::current()->allObjects())
        if (o->isAlive() && o->getComponent<Nuclear_bomb>()) return o;
    return nullptr;
}

TEST(Rockets, ARocketClimbsThenJumpsAboveItsTargetOnTheLaunchersSideAndDivesOntoIt) {
    // The seed is set before the vehicles are armed and the rocket is launched, so each pass draws
    // its own repeatable numbers. The bounds below must hold for all three, since the spot above
    // the target is checked as a range and not as one fixed point.
    for (unsigned seed : {1u, 2u, 3u}) {
        WeaponsWorld w;
        Random::initState(seed);
        WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
        WaterVehicleScript* enemy = w.armed("Enemy", Vector3(100, 0, 400));
        ASSERT_TRUE(player->releaseRocket("Rocket", enemy->transform()));
        RocketScript* rocket = WeaponsWorld::all<RocketScript>()[0];
        double t = 0;
        // Runs one physics step at a time to catch the very step at which the dive begins. The 10
        // s cap turns a rocket that never dives into a failed upper bound instead of an endless
        // loop.
        while (rocket->currentState != State::falling && t < 10) {
            w.physicsStep();
            t += VehicleWorld::step;
        }
        // 0.5 s start + 4 s climb, plus a step or two at each change of state (the timers end
        // strictly after their time, and each new state begins at the next step).
        EXPECT_GE(t, 4.5 - 1e-6);
        EXPECT_LE(t, 4.5 + 5 * VehicleWorld::step + 1e-6);
        // Taken at the first step of the dive, before the fall has used up much of the 50 units of
        // height.
        const Vector3 offset = rocket->transform()->position() - enemy->position();
        EXPECT_NEAR(offset.y, 50.0f, 0.5f);
        const Vector3 side(offset.x, 0, offset.z);
        // The jump may land anywhere within 30 degrees of straight above: 50 × tan 30° is about
        // 28.9, so with the slack the level distance is at most about 29.4.
        EXPECT_LE(Vectors::magnitude(side), 50.0f * std::tan(30 * Mathf::Deg2Rad) + 0.5f);
        // The launcher lies at (-100, 0, -400) from the target. A dot product that is not negative
        // puts the rocket in the half circle facing the launcher; the height plays no part because
        // side.y is 0.
        EXPECT_GE(glm::dot(side, player->position() - enemy->position()), -1e-3f);
        w.seconds(3.0);
        // Either the script or its object being dead will do. The script is asked first, so a dead
        // one is not asked for its object.
        EXPECT_FALSE(rocket->isAlive() && rocket->gameObject()->isAlive());
        EXPECT_FLOAT_EQ(enemy->health, 30.0f); // rocketDamage 70
        EXPECT_NE(blast(), nullptr);
    }
}

TEST(Rockets, ARocketWhoseTargetIsGoneExplodesAtOnceWhereItIs) {
    WeaponsWorld w;
    LogCapture log;
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 400));
    ASSERT_TRUE(player->releaseRocket("Rocket", enemy->transform()));
    // 1.5 s is past the 0.5 s start and well inside the 4 s climb, so the target is lost while the
    // rocket is rising.
    w.seconds(1.5);
    RocketScript* rocket = WeaponsWorld::all<RocketScript>()[0];
    EXPECT_EQ(rocket->currentState, State::rising);
    // Kept before the target goes, because the rocket is destroyed with its explosion and still
    // moves a little until it notices the loss. The 10 units allowed below cover that movement.
    const Vector3 where = rocket->transform()->position();
    Object::destroy(enemy->gameObject());
    w.frame(2);
    EXPECT_TRUE(WeaponsWorld::all<RocketScript>().empty());
    GameObject* b = blast();
    ASSERT_NE(b, nullptr);
    EXPECT_LT(Vectors::distance(b->transform()->position(), where), 10.0f);
    EXPECT_TRUE(log.contains("nuke"));
}

TEST(Rockets, WhileDivingTheNoseFollowsOnlyATargetWithinFifteenDegrees) {
    for (float degrees : {10.0f, 20.0f}) {
        WeaponsWorld w;
        WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
        GameObject* target = GameObject::create("Target");
        const float r = degrees * Mathf::Deg2Rad;
        // Puts the target 300 units from the rocket's later position (0, 100, 0), turned by the
        // given angle from straight down. For 10 degrees that is about (0, -195.4, 52.1), for 20
        // degrees about (0, -181.9, 102.6).
        target->transform()->setPosition(Vector3(0, 100 - 300 * std::cos(r), 300 * std::sin(r)));
        ASSERT_TRUE(player->releaseRocket("Rocket", target->transform()));
        RocketScript* rocket = WeaponsWorld::all<RocketScript>()[0];
        w.frame();
        // The dive is set up by hand, skipping the climb and the jump. With the nose straight down
        // and no speed left over, the angle between nose and target is exactly the case's angle.
        rocket->currentState = State::falling;
        rocket->transform()->setPosition(Vector3(0, 100, 0));
        rocket->transform()->setRotation(Rotations::lookRotation(Vector3(0, -1, 0)));
        rocket->getComponent<Rigidbody>()->setVelocity(Vec3::zero);
        w.frame(2);
        const float turned = Vectors::angle(rocket->transform()->forward(), Vector3(0, -1, 0));
        // Only two frames have passed, so a small turn is enough to show that the nose follows.
        // Outside the cone it must stay practically still.
        if (degrees < 15) EXPECT_GT(turned, 0.05f) << degrees;
        else EXPECT_LT(turned, 1e-3f) << degrees;
    }
}

TEST(Rockets, AContactOnTheLaunchersLayerIsIgnoredAndTheRocketsLayerStopsMeetingIt) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 400));
    ASSERT_TRUE(enemy->releaseRocket("Rocket", player->transform()));
    w.frame();
    RocketScript* rocket = WeaponsWorld::all<RocketScript>()[0];
    EXPECT_EQ(LayerMask::layerToName(rocket->gameObject()->layer()), "EnemyBullet");
    // Each side has one projectile layer, so this checks the pair of layers, not just this rocket
    // and its launcher.
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(rocket->gameObject()->layer(), enemy->gameObject()->layer()));
    // The contact is handed over directly, because physics no longer reports one between these two
    // layers. This tests the script's own check apart from the layer matrix.
    Collision contact;
    contact.gameObject = enemy->gameObject();
    rocket->onCollisionEnter(contact);
    // After a single frame the 0.5 s start is still running, so an unchanged state means that the
    // contact did nothing.
    EXPECT_EQ(rocket->currentState, State::start);
    EXPECT_FLOAT_EQ(enemy->health, 100.0f);
}

// One quality mode and whether both blast lights must be on in it. The switch lies between NORMAL
// and HIGH.
struct QualityCase {
    QualityManager::QualityMode mode;
    bool lights;
};

TEST(NuclearBlast, TheBlastLightsShineOnlyOnTheBetterQualityModes) {
    for (const QualityCase c : {QualityCase{QualityManager::QualityMode::LOW, false},
                                QualityCase{QualityManager::QualityMode::NORMAL, false},
                                QualityCase{QualityManager::QualityMode::HIGH, true},
                                QualityCase{QualityManager::QualityMode::SUPER, true}}) {
        WeaponsWorld w;
        // Set before the blast is created and woken, so the blast finds the wanted mode from its
        // first frame.
        QualityManager::setCurrentMode(c.mode);
        GameObject* b = Object::instantiate(Resources::load("Effects/NuclearBlast"), Vector3(0, 0, 0), Rotations::identity());
        b->setActive(true);
        w.frame();
        auto* bomb = b->getComponent<Nuclear_bomb>();
        // Asks for the state in the hierarchy, so a light also counts as off when a parent is
        // inactive.
        EXPECT_EQ(bomb->BlastLight->gameObject()->activeInHierarchy(), c.lights);
        EXPECT_EQ(bomb->BlowLight->gameObject()->activeInHierarchy(), c.lights);
    }
    // The mode is not held by the test world, so it is put back for the tests that follow.
    QualityManager::setCurrentMode(QualityManager::defaultMode);
}

TEST(NuclearBlast, TheShockWaveGrowsWithTheSquareOfTimeSoundsOverThePlayerAndTheBlastEndsAfterFortySeconds) {
    WeaponsWorld w;
    // A silent clip under the name used by the blast gives the sound source something to play. It
    // has to last long enough to be still playing about 1 s after the wave arrives.
    auto clip = std::make_unique<AudioClip>();
    clip->name = "nuclear_blast";
    clip->samples.assign(22050 * 4, 0.0f);
    AudioClip::add(std::move(clip));
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 120));
    // Under way, as a ship at sea always is (a resting body is not tested against static triggers).
    player->getComponent<Rigidbody>()->setVelocity(Vector3(0, 0, 0.5f));
    GameObject* b = Object::instantiate(Resources::load("Effects/NuclearBlast"), Vector3(0, 0, 0), Rotations::identity());
    b->setActive(true);
    auto* bomb = b->getComponent<Nuclear_bomb>();
    auto* sound = bomb->ShockWaveTransform->gameObject()->getComponent<AudioSource>();
    w.seconds(2.0);
    const float at2 = bomb->ShockWaveTransform->localScale().x;
    w.seconds(2.0);
    const float at4 = bomb->ShockWaveTransform->localScale().x;
    // Growth with the square of time makes the scale four times as large when the time doubles: (4
    // / 2)² = 4.
    EXPECT_NEAR(at4 / at2, 4.0f, 0.3f);
    EXPECT_NEAR(bomb->BaseTransform->localScale().x, 0.3f * at4, 1e-3f);
    // At 4 s the radius is 0.5 × 3 × 16 = 24, far short of the player at 120.
    EXPECT_FALSE(sound->isPlaying());
    // sizeSpeed 3: radius 0.5 × 3 t² reaches the player 120 away after about 9 s.
    w.seconds(6.0);
    // At 10 s the radius is 0.5 × 3 × 100 = 150, so the wave has passed the player.
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_GT(player->health, 0.0f); // the wave itself does no damage
    // Brings the total to 2 + 2 + 6 + 30.2 = 40.2 s, just over the blast's 40 s.
    w.seconds(30.2);
    EXPECT_FALSE(b->isAlive());
}

} // namespace
} // namespace iw::test
