// Guns on real physics: firing arcs, the computer gun's self-firing while aligned, scatter by
// distance and mode, and the salvo's shells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "weapons/WeaponsWorld.h"

namespace iw::test {
namespace {

// Angles lie in the world's horizontal plane, counted from +z and positive towards +x, so 90 is on
// +x. They are angles off the bow only while the hull faces +z. The point keeps the height of
// from.
Vector3 offBow(const Vector3& from, float degrees, float distance) {
    return from + distance * Vector3(std::sin(degrees * Mathf::Deg2Rad), 0, std::cos(degrees * Mathf::Deg2Rad));
}

// The arc counts to each side of the bow: 60 accepts both 50 and -50, which a total width of 60
// would refuse, and rejects 70. An arc of 0 sets no limit, so even a target dead astern at 180 is
// accepted.
struct ArcCase {
    float arc;
    float targetDegrees;
    bool accepts;
};

TEST(Guns, TheFiringArcDecidesUnlessForced) {
    for (const ArcCase c : {ArcCase{0, 180, true}, ArcCase{0, 95, true}, ArcCase{60, 70, false},
                            ArcCase{60, 50, true}, ArcCase{60, -50, true}}) {
        WeaponsWorld w;
        WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
        GunScript* g = w.gun(*enemy, Vector3(0, 2, 0), c.arc);
        g->targetPosition = offBow(g->barrelOut[0]->position(), c.targetDegrees, 300);
        EXPECT_EQ(g->startShooting(false), c.accepts) << c.arc << " " << c.targetDegrees;
        EXPECT_EQ(enemy->shootGun(0, false), c.accepts ? 1 : 0);
        EXPECT_TRUE(g->startShooting(true));
    }
}

// Counts log lines instead of live shells, so a shell that has already been destroyed still
// counts. The LogCapture must exist before the first shot.
int shellsThrown(const LogCapture& log) {
    int n = 0;
    for (const std::string& line : log.lines())
        if (line == "short shoot" || line == "distance shoot") ++n;
    return n;
}

TEST(Guns, AComputerGunKeepsFiringEveryLoadingIntervalWhileAlignedAfterItsOrderWasCleared) {
    WeaponsWorld w;
    LogCapture log;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    enemy->weapons.gunLoadingInterval = 1.0f;
    GunScript* g = w.gun(*enemy, Vector3(0, 2, 0), 0.0f);
    g->targetPosition = offBow(g->barrelOut[0]->position(), 30, 300);
    g->shoot = true;
    w.seconds(0.5);
    EXPECT_FALSE(g->shoot); // the first salvo cleared it
    EXPECT_TRUE(g->isAligned(GunScript::robotAlignment));
    EXPECT_EQ(shellsThrown(log), 1);
    // The first shot falls in the opening half second and three more follow at one-second steps,
    // all before 3.6 seconds; a fifth could not come before 4. The test does not set shoot again,
    // so these shots come from the gun itself.
    w.seconds(3.1);
    EXPECT_EQ(shellsThrown(log), 4);
}

// Most of a computer gun's alignment tests are ruled out from how far off it was and how little its
// hull has turned since; it must still fire in the very frame its muzzle first comes within the
// alignment, however fast the hull turns and when its turret moves on the way, or, when it comes
// into alignment still loading (its interval raised while it was plainly off), in the very frame it
// has loaded.
struct TurningCase {
    float yawPerFrame;
    float reloadSeconds; // from frame 50 on; 0: loaded throughout
};

TEST(Guns, AComputerGunOnATurningHullFiresInTheFirstFrameItsMuzzleIsAlignedAndLoaded) {
    constexpr int reloadFrame = 50;
    for (const TurningCase c :
         {TurningCase{0.05f, 0}, TurningCase{0.4f, 0}, TurningCase{-0.3f, 0}, TurningCase{0.05f, 9.0f}}) {
        WeaponsWorld w;
        LogCapture log;
        WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
        // The gun counts as loaded once loadingTime exceeds this interval. 2000 against 1000
        // starts it loaded, so at first only the missing alignment holds back the shot.
        enemy->weapons.gunLoadingInterval = 1000.0f; // one shot only
        GunScript* g = w.gun(*enemy, Vector3(0, 2, 0), 0.0f);
        g->loadingTime = 2000.0f;
        const Transform* muzzle = g->barrelOut[0].get();
        g->targetPosition = offBow(muzzle->position(), c.yawPerFrame > 0 ? 25.0f : -25.0f, 300);
        Transform* hull = enemy->transform();
        float yaw = 0;
        // -1 stands for not yet happened. A gun loaded throughout starts with loaded at 0, so the
        // maximum taken at the end is simply the aligned frame.
        int aligned = -1, loaded = c.reloadSeconds > 0 ? -1 : 0, fired = -1;
        for (int frame = 0; frame < 2000 && fired < 0; ++frame) {
            yaw += c.yawPerFrame;
            hull->setRotation(Rotations::euler(0, yaw, 0));
            // Turns the turret one degree with no hull movement behind it, so an estimate based on
            // hull rotation alone would now be a degree out. At 0.05 per frame the hull then has
            // 24 degrees left to cover, which it does by about frame 480.
            if (frame == 20) g->transform()->setLocalRotation(Rotations::euler(0, 1.0f, 0));
            // Built on the current loadingTime, so the gun becomes unloaded in this frame and
            // needs the given number of seconds more.
            if (frame == reloadFrame && c.reloadSeconds > 0)
                enemy->weapons.gunLoadingInterval = g->loadingTime + c.reloadSeconds;
            w.physicsStep();
            // Worked out from the pose after the step, without asking the gun. The distance
            // between two unit vectors is 2 sin(angle / 2), about 0.17 for 10 degrees.
            const Vector3 t = Vectors::normalized(g->targetPosition - muzzle->position());
            if (aligned < 0 && Vectors::distance(muzzle->forward(), t) < GunScript::robotAlignment)
                aligned = frame;
            if (shellsThrown(log) > 0) fired = frame;
            // A shot sets loadingTime back to 0, so in the firing frame the comparison alone would
            // call the gun unloaded. That is why fired is updated first and tested here.
            const bool loadedNow = fired >= 0 || g->loadingTime > enemy->weapons.gunLoadingInterval;
            if (loaded < 0 && frame >= reloadFrame && loadedNow) loaded = frame;
        }
        EXPECT_GT(aligned, 20) << c.yawPerFrame;
        if (c.reloadSeconds > 0) EXPECT_GT(loaded, aligned) << c.yawPerFrame;
        EXPECT_EQ(fired, std::max(aligned, loaded)) << c.yawPerFrame << " " << c.reloadSeconds;
    }
}

TEST(Guns, ATurretClosesOnItsTargetAndDoesNotFollowOneOutsideItsArc) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    GunScript* inArc = w.gun(*enemy, Vector3(0, 2, 5), 90.0f, "");
    GunScript* outside = w.gun(*enemy, Vector3(0, 2, -5), 90.0f, "");
    inArc->targetPosition = offBow(inArc->barrelOut[0]->position(), 60, 400);
    outside->targetPosition = offBow(outside->barrelOut[0]->position(), 120, 400);
    // The behaviour keeps ordering fire; about 2.9° per frame, so not there yet after eight frames.
    for (int frame = 0; frame < 48; ++frame) {
        inArc->shoot = outside->shoot = true;
        w.frame();
        if (frame == 7) EXPECT_LT(inArc->transform()->localEulerAngles().y, 30.0f);
    }
    // At 2.9 degrees a frame, eight frames give about 23 degrees and 60 degrees take about 21
    // frames, so 48 leave time to settle. The other target at 120 is outside the arc of 90, and
    // its turret stays at rest.
    EXPECT_NEAR(inArc->transform()->localEulerAngles().y, 60.0f, 1.0f);
    EXPECT_NEAR(outside->transform()->localEulerAngles().y, 0.0f, 1e-3f);
}

struct ScatterCase {
    GameManager::GameType game;
    float distance;
    const char* line;
    float maxLateral; // as a multiple of gunShootingError
    bool scatters;
};

TEST(Guns, ShellsScatterWithTheFullErrorUpTo350AThirdOfItBeyondAndNotAtAllOnline) {
    // With this error the short range allows a sideways tangent of 0.075 (1.5 times 0.05) and the
    // far one 0.0225. The widest shell of 30 salvos must also pass half of that limit, which shows
    // that scatter really takes place.
    constexpr float error = 0.05f;
    for (const ScatterCase c : {ScatterCase{GameManager::GameType::BATTLE, 300, "short shoot", 1.5f, true},
                                ScatterCase{GameManager::GameType::BATTLE, 400, "distance shoot", 0.45f, true},
                                ScatterCase{GameManager::GameType::ONLINE_ARENA, 300, "short shoot", 0.0f, false}}) {
        WeaponsWorld w(c.game);
        LogCapture log;
        WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
        enemy->weapons.gunShootingError = error;
        enemy->weapons.gunLoadingInterval = 0.01f;
        GunScript* g = w.gun(*enemy, Vector3(0, 2, 0), 0.0f, "Shells/Shell_medium");
        g->targetPosition = g->barrelOut[0]->position() + Vector3(0, 0, c.distance);
        float widest = 0.0f;
        for (int salvo = 0; salvo < 30; ++salvo) {
            g->loadingTime = 3.0f;
            g->fire();
            w.physicsStep();
            for (BulletScript* shell : WeaponsWorld::all<BulletScript>()) {
                const Vector3 v = shell->getComponent<Rigidbody>()->velocity();
                // Dividing by the forward speed gives the tangent of the sideways angle, whatever
                // the shell's speed. The target lies straight along +z, so an x part can only be
                // scatter.
                widest = std::max(widest, std::fabs(v.x / v.z));
                // Removed at once, so the next salvo's search finds only its own shells.
                Object::destroyImmediate(shell->gameObject());
            }
        }
        EXPECT_TRUE(log.contains(c.line)) << c.distance;
        EXPECT_LE(widest, c.maxLateral * error + 1e-4f) << c.distance;
        if (c.scatters) EXPECT_GT(widest, 0.5f * c.maxLateral * error) << c.distance;
    }
}

TEST(Guns, ASalvoThrowsOneShellPerMuzzleArmedWithTheVehiclesValuesOnItsSidesLayer) {
    WeaponsWorld w;
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
    w.camera(Vector3(0, 20, -60), Vector3(0, 0, 1));
    GunScript* g = w.gun(*player, Vector3(0, 2, 0), 0.0f);
    GameObject* second = GameObject::create("Muzzle2");
    second->transform()->setParent(g->barrel.get(), false);
    second->transform()->setLocalPosition(Vector3(1, 0, 3));
    g->barrelOut.push_back(second->transform());
    player->weapons.initGuns("Player");
    g->loadingTime = 3.0f;
    g->fire();
    const auto shells = WeaponsWorld::all<BulletScript>();
    ASSERT_EQ(shells.size(), 2u);
    for (BulletScript* s : shells) {
        EXPECT_EQ(LayerMask::layerToName(s->gameObject()->layer()), "FriendBullet");
        EXPECT_EQ(s->ignoreLayer, player->gameObject()->layer());
        EXPECT_FLOAT_EQ(s->damage, 6.0f);
        EXPECT_EQ(s->ownerId, player->viewId());
        EXPECT_FLOAT_EQ(s->explosionVisibilityDistance, 700.0f);
    }
    EXPECT_FLOAT_EQ(g->loadingTime, 0.0f);
    g->fire(); // still loading
    EXPECT_EQ(WeaponsWorld::all<BulletScript>().size(), 2u);
}

TEST(Guns, AGunWithoutMuzzleOrShellFiresNothing) {
    WeaponsWorld w;
    LogCapture log;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    GunScript* noShell = w.gun(*enemy, Vector3(0, 2, 0), 0.0f, "");
    noShell->shoot = true;
    GameObject* bare = GameObject::create("BareGun");
    bare->transform()->setParent(enemy->transform(), false);
    // The component is added while the object is inactive, so bullet is in place before activation
    // can start the gun. The muzzle is then the one thing missing, which keeps this case apart
    // from the gun without a shell.
    bare->setActive(false);
    auto* noMuzzle = bare->addComponent<GunScript>();
    noMuzzle->bullet = Resources::load("Shells/Shell_light");
    bare->setActive(true);
    noMuzzle->shoot = true;
    w.seconds(1.0);
    EXPECT_TRUE(WeaponsWorld::all<BulletScript>().empty());
    EXPECT_TRUE(log.contains("has no muzzle"));
}

} // namespace
} // namespace iw::test
