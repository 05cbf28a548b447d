// The vehicle's weapon releases: targets, launch points, the torpedo kinds, rockets, gun orders and
// the online announcements.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "weapons/WeaponsWorld.h"

namespace iw::test {
namespace {

using Kind = TorpedoScript::TorpedoBehaviour;

constexpr float tolerance = 1e-3f;

// Compares axis by axis, so a failure shows which axis is off. It is reported at the lines in
// here, not at the caller's.
void expectNear(const Vector3& a, const Vector3& b, float eps = tolerance) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Releases, APlainTorpedoIsArmedWithTheVehiclesValuesAndRunsAtTheNearestEnemy) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    WaterVehicleScript* player = w.armed("Player", Vector3(100, 0, 200));
    enemy->weapons.torpedoScaleMultiplier = 2.0f;
    enemy->releaseTorpedo("Torpedo");
    const auto torpedoes = WeaponsWorld::all<TorpedoScript>();
    ASSERT_EQ(torpedoes.size(), 1u);
    TorpedoScript* t = torpedoes[0];
    EXPECT_TRUE(t->gameObject()->activeSelf());
    EXPECT_EQ(t->torpedoBehaviour, Kind::Direction);
    EXPECT_FLOAT_EQ(t->damage, 40.0f);
    EXPECT_EQ(t->ignoreLayer, enemy->gameObject()->layer());
    EXPECT_EQ(t->ownerId, enemy->viewId());
    expectNear(t->transform()->localScale(), Vector3(2, 2, 2));
    // The course is taken from the torpedo's own position. Since it starts ahead of its tube, the
    // direction from there differs from the one seen from the vehicle's centre.
    expectNear(t->transform()->forward(), Vectors::normalized(player->position() - t->transform()->position()));
}

TEST(Releases, TheComputersSelfGuidedTurnThroughThePlainReleaseLaunchesNothing) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    w.armed("Player", Vector3(0, 0, 300));
    // The player lies 300 ahead, so the missing torpedo cannot be put down to a missing target.
    // SmartTorpedo is one of the two names that currentWeaponName gives out, and for a computer
    // vehicle it ends here without a launch.
    enemy->releaseTorpedo("SmartTorpedo");
    // A frame passes first, so that a torpedo launched with a delay would show up.
    w.frame();
    EXPECT_TRUE(WeaponsWorld::all<TorpedoScript>().empty());
}

TEST(Releases, ThePlayersSelfGuidedTorpedoWithNoEnemyBecomesAPlainRunnerAndIsNotAnnounced) {
    // The last check needs an online game: offline no release is announced, and an empty channel
    // would prove nothing.
    WeaponsWorld w(GameManager::GameType::ONLINE_ARENA);
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
    w.camera(Vector3(0, 20, -60), Vector3(0, -0.2f, 1));
    player->releaseSmartTorpedo();
    const auto torpedoes = WeaponsWorld::all<TorpedoScript>();
    ASSERT_EQ(torpedoes.size(), 1u);
    TorpedoScript* t = torpedoes[0];
    EXPECT_EQ(t->torpedoBehaviour, Kind::Direction);
    EXPECT_FALSE(t->targetTransform);
    EXPECT_FLOAT_EQ(t->damage, 30.0f); // keeps the self-guided damage
    EXPECT_NEAR(t->transform()->forward().y, 0.0f, tolerance); // level: the camera looks from above
    EXPECT_GT(t->transform()->forward().z, 0.99f);
    EXPECT_TRUE(w.channel.calls.empty());
}

TEST(Releases, ThePlayersSelfGuidedTorpedoFollowsTheEnemyAheadAndIsAnnouncedWithItsId) {
    WeaponsWorld w(GameManager::GameType::ONLINE_ARENA);
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(30, 0, 300));
    enemy->gameObject()->setName("Networked enemy");
    // Seen from this camera, the enemy at (30, 0, 300) is about 5 degrees to the side, so a target
    // need not be exactly on the line of sight to be picked.
    w.camera(Vector3(0, 20, -60), Vector3(0, 0, 1));
    player->releaseSmartTorpedo();
    const auto torpedoes = WeaponsWorld::all<TorpedoScript>();
    ASSERT_EQ(torpedoes.size(), 1u);
    EXPECT_EQ(torpedoes[0]->torpedoBehaviour, Kind::Smart);
    EXPECT_EQ(torpedoes[0]->targetTransform.get(), enemy->transform());
    ASSERT_EQ(w.channel.calls.size(), 1u);
    EXPECT_EQ(w.channel.calls[0].method, "remoteSmartRorpedoShootEvent");
    ASSERT_EQ(w.channel.calls[0].arguments.size(), 4u);
    // The expected ID is the instance ID plus 1000. std::get throws when another type is stored,
    // so these lines check the types of the arguments as well as their values.
    EXPECT_EQ(std::get<int>(w.channel.calls[0].arguments[0]), 1000 + enemy->gameObject()->getInstanceID());
    expectNear(std::get<Vector3>(w.channel.calls[0].arguments[2]), enemy->position());
    EXPECT_EQ(std::get<std::string>(w.channel.calls[0].arguments[3]), "SmartTorpedo");
}

TEST(Releases, ThreeTubesLaunchWithEqualFrequency) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0), 3);
    std::array<int, 3> counts{};
    // With equal chances, 600 draws give 200 per tube with a standard deviation of about 11.5. The
    // margin of 50 is more than four deviations wide, so chance rarely breaks the test, while an
    // unused tube does.
    constexpr int shots = 600;
    for (int i = 0; i < shots; ++i) {
        const Vector3 start = enemy->getTorpedoInitialPosition();
        for (int tube = 0; tube < 3; ++tube)
            if (Vectors::distance(start, enemy->weapons.torpedoGateways[tube]->position() + 20.0f * enemy->forward()) <
                tolerance)
                ++counts[tube];
    }
    // Falls short if a launch point matched none of the tubes, since it was then counted nowhere.
    EXPECT_EQ(counts[0] + counts[1] + counts[2], shots);
    for (int c : counts)
        EXPECT_NEAR(c, shots / 3, 50);
}

TEST(Releases, ZoomedFromAboveThePlayerLaunchesFromTheCameraAtSeaLevelAndLevel) {
    WeaponsWorld w;
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
    w.camera(Vector3(5, 12, -3), Vector3(0, -0.3f, 1));
    CameraZoom::isInZoomedState = true;
    const Vector3 d = ShipCameraScript::instance->forward();
    // The camera's height is replaced by 0, and the 20 ahead are scaled by the level part of its
    // direction, which is not stretched back to unit length. For a slope of -0.3 that part is
    // about 0.958, so the start lies about 19.2 ahead of the camera, near z = 16.2.
    expectNear(player->getTorpedoInitialPosition(), Vector3(5, 0, -3) + 20.0f * Vector3(d.x, 0, d.z));
    player->releaseTorpedo();
    const auto torpedoes = WeaponsWorld::all<TorpedoScript>();
    ASSERT_EQ(torpedoes.size(), 1u);
    EXPECT_NEAR(torpedoes[0]->transform()->position().y, 0.0f, tolerance);
    EXPECT_NEAR(torpedoes[0]->transform()->forward().y, 0.0f, tolerance);
}

TEST(Releases, ShootGunsAsksEveryGunUnforcedAndStopsWhenTheShellsRunOut) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    for (int i = 0; i < 4; ++i)
        w.gun(*enemy, Vector3(0, 2, 10.0f - 5.0f * static_cast<float>(i)), 60.0f);
    // The first gun's aim point lies 70° off the bow, outside its 60° arc.
    GunScript* first = enemy->weapons.guns[0].get();
    first->targetPosition = first->barrelOut[0]->position() + 100.0f * Vector3(std::sin(70 * Mathf::Deg2Rad), 0,
                                                                                std::cos(70 * Mathf::Deg2Rad));
    for (int i = 1; i < 4; ++i)
        enemy->weapons.guns[i]->targetPosition = Vector3(0, 0, 500);
    // The first gun refuses, and its refusal costs no shell: the two shells go to the second and
    // third guns and none is left for the fourth. Passing true here does not force the gun that is
    // out of its arc.
    EXPECT_EQ(enemy->shootGuns(2, true), 2);
    // An accepted order only raises the flag. No frame runs in this test, so no gun has had the
    // chance to fire and clear it.
    std::vector<bool> shoot;
    for (auto& g : enemy->weapons.guns)
        shoot.push_back(g->shoot);
    EXPECT_EQ(shoot, (std::vector<bool>{false, true, true, false}));
    // Out of the arc the gun refuses unless forced; beyond the last gun there is nothing to ask.
    EXPECT_EQ(enemy->shootGun(0, false), 0);
    EXPECT_EQ(enemy->shootGun(0, true), 1);
    EXPECT_EQ(enemy->shootGun(4, true), 0);
}

TEST(Releases, OnlineARocketCarriesThirtyPercentATorpedoAllOfItsDamageAndEachShotIsAnnounced) {
    WeaponsWorld w(GameManager::GameType::ONLINE_ARENA);
    LogCapture log;
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 400));
    enemy->gameObject()->setName("Networked enemy");
    w.camera(Vector3(0, 20, -60), Vector3(0, 0, 1));
    w.gun(*player, Vector3(0, 2, 10), 0.0f);
    // The order of these three releases fixes the order of the recorded calls, which are checked
    // by index below.
    ASSERT_TRUE(player->releaseRocket());
    player->releaseTorpedo();
    EXPECT_EQ(player->shootGun(0, true), 1);

    const auto rockets = WeaponsWorld::all<RocketScript>();
    ASSERT_EQ(rockets.size(), 1u);
    // 70 times 0.3 is 21. The offline test finds the full 70 on the same rocket, so the cut
    // belongs to online play.
    EXPECT_FLOAT_EQ(rockets[0]->damage, 70.0f * 0.3f);
    EXPECT_EQ(rockets[0]->targetTransform.get(), enemy->transform());
    EXPECT_EQ(LayerMask::layerToName(rockets[0]->gameObject()->layer()), "FriendBullet");
    const auto torpedoes = WeaponsWorld::all<TorpedoScript>();
    ASSERT_EQ(torpedoes.size(), 1u);
    EXPECT_FLOAT_EQ(torpedoes[0]->damage, 40.0f);

    // Ends the test on a mismatch, because the lines below index into the list.
    ASSERT_EQ(w.channel.calls.size(), 3u);
    EXPECT_EQ(w.channel.calls[0].method, "remoteRocketShootEvent");
    EXPECT_EQ(std::get<int>(w.channel.calls[0].arguments[0]), 1000 + enemy->gameObject()->getInstanceID());
    EXPECT_EQ(std::get<std::string>(w.channel.calls[0].arguments[1]), "Rocket");
    EXPECT_EQ(w.channel.calls[1].method, "remoteTorpedoShootEvent");
    EXPECT_EQ(std::get<std::string>(w.channel.calls[1].arguments[2]), "Torpedo");
    EXPECT_EQ(w.channel.calls[2].method, "remoteShootGunEvent");
    EXPECT_EQ(std::get<int>(w.channel.calls[2].arguments[0]), 0);
    EXPECT_TRUE(log.contains("shooting RPC sent to gun: 0"));
}

TEST(Releases, OfflineNothingIsAnnounced) {
    WeaponsWorld w;
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 0));
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 400));
    // Name, target and camera match the online test, so the game type alone accounts for the
    // silent channel.
    enemy->gameObject()->setName("Networked enemy");
    w.camera(Vector3(0, 20, -60), Vector3(0, 0, 1));
    w.gun(*player, Vector3(0, 2, 10), 0.0f);
    player->releaseRocket();
    player->releaseTorpedo();
    player->releaseSmartTorpedo();
    player->shootGun(0, true);
    EXPECT_EQ(WeaponsWorld::all<RocketScript>()[0]->damage, 70.0f);
    EXPECT_TRUE(w.channel.calls.empty());
}

TEST(Releases, ARocketNeedsALauncherAndATarget) {
    WeaponsWorld w;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    // Has to come before the player is created, who would give this call a target.
    EXPECT_FALSE(enemy->releaseRocket()); // nobody to aim at
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 300));
    enemy->weapons.rocketGetway = nullptr;
    // The target is passed in, so the launcher removed above is the one thing missing.
    EXPECT_FALSE(enemy->releaseRocket("Rocket", player->transform()));
    EXPECT_TRUE(WeaponsWorld::all<RocketScript>().empty());
}

TEST(Releases, MissingTemplatesAreLoggedOnceAndFireNothing) {
    WeaponsWorld w;
    LogCapture log;
    WaterVehicleScript* enemy = w.armed("Enemy", Vector3(0, 0, 0));
    WaterVehicleScript* player = w.armed("Player", Vector3(0, 0, 300));
    enemy->weapons.defaultTorpedoName = "NoSuchTorpedo";
    // Without an argument the release falls back on defaultTorpedoName. The second call fails on
    // the same name but adds no log line, so a vehicle that keeps trying does not flood the log.
    enemy->releaseTorpedo();
    enemy->releaseTorpedo();
    EXPECT_FALSE(enemy->releaseRocket("NoSuchRocket", player->transform()));
    w.frame();
    EXPECT_TRUE(WeaponsWorld::all<TorpedoScript>().empty());
    EXPECT_TRUE(WeaponsWorld::all<RocketScript>().empty());
    // Counted line by line, because contains only tells whether the text occurs at all.
    int torpedoLines = 0;
    for (const std::string& line : log.lines())
        if (line.find("Torpedos/NoSuchTorpedo") != std::string::npos)
            ++torpedoLines;
    EXPECT_EQ(torpedoLines, 1);
    EXPECT_TRUE(log.contains("Rockets/NoSuchRocket"));
}

} // namespace
} // namespace iw::test
