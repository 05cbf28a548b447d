/*
 * Checks how a game scene puts the player's vehicle into the world and how a free game records its
 * voyage. Each test calls start() for a world of the wanted type, then places start objects or
 * saved values, then creates the scene script and runs a frame, in which the vehicle appears. The
 * order matters because the script reads the start objects and the saved pose at that moment. Free
 * games resume from and update the saved pose, battles use their own start object, and online
 * games create no vehicle by themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GameWorld.h"
#include "battle/BattleManager.h"
#include "data/PlayerModel.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "game/GameScript.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {
namespace {

using GameType = GameManager::GameType;

// The catalogue's first vehicle, with its centre-of-mass marker 1.5 below the origin and the hull
// scaled twice in height: it starts at 0.1 − (−1.5 × 2) = 3.1.
constexpr const char* kVehicleTemplate = R"({
  "name": "Cruiser", "scale": [1, 2, 1],
  "components": [{"type": "WaterVehicleScript", "points": {"centerOfMass": "CenterOfMass"}}],
  "children": [{"name": "CenterOfMass", "position": [0, -1.5, 0]}]
})";
constexpr float kStartHeight = 3.1f;

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float degreesBetween(const Quaternion& a, const Quaternion& b) { return Rotations::angle(a, b); }

// The world is made by start() rather than as a plain member because its game type differs from
// test to test.
class GameScriptTest : public ::testing::Test {
protected:
    void start(GameType type) {
        w = std::make_unique<test::GameWorld>(type);
        w->useContent("templates/PlayerShips/Cruiser.json", kVehicleTemplate);
        // This position is static and would otherwise carry over from the previous test.
        Registry::playerCurrentPosition = Vec3::zero;
        w->marker("MainCamera", Vector3(0, 10, 0));
    }
    /// The scene start, created last as a scene file would create it.
    GameScript* sceneStart() {
        GameObject* go = GameObject::create("GameScript");
        return go->addComponent<GameScript>();
    }
    // Null until a vehicle has been created, so tests assert it before use.
    WaterVehicleScript* player() const { return GameManager::instance().currentVehicleScript.get(); }

    std::unique_ptr<test::GameWorld> w;
};

// The vehicle floats at 3.1, but the saved pose keeps the start object's own height of 5: the
// height is computed for placement and not written back.
TEST_F(GameScriptTest, FirstFreeStartUsesTheStartObjectAndSavesItsPose) {
    start(GameType::FREE);
    const Quaternion facing = Rotations::euler(0, 90, 0);
    w->marker("FirstStartPosition", Vector3(40, 5, -300), facing);
    sceneStart();
    w->frame();

    ASSERT_NE(player(), nullptr);
    GameObject* vehicle = player()->gameObject();
    EXPECT_EQ(vehicle->name(), "Cruiser(Clone)");
    EXPECT_EQ(vehicle->tag(), "Player");
    EXPECT_EQ(vehicle->layer(), LayerMask::nameToLayer("Player"));
    EXPECT_TRUE(vehicle->activeSelf());
    EXPECT_EQ(player()->behaviourType, WaterVehicleScript::BehaviourType::Human);
    EXPECT_EQ(BattleManager::instance().friendList.count(player()->getInstanceID()), 1u);
    expectNear(vehicle->transform()->position(), Vector3(40, kStartHeight, -300));
    EXPECT_LT(degreesBetween(vehicle->transform()->rotation(), facing), 0.01f);
    expectNear(PlayerModel::instance().position(), Vector3(40, 5, -300));
    EXPECT_LT(degreesBetween(PlayerModel::instance().rotation(), facing), 0.01f);
    EXPECT_EQ(w->events("free_start"), 1);
}

// The start object is present as a decoy; the saved x, z and rotation must win over it, while the
// saved height of 37 is replaced by the computed one.
TEST_F(GameScriptTest, SavedPoseIsUsedAtTheComputedHeightInsteadOfTheStartObject) {
    start(GameType::FREE);
    const Quaternion saved = Rotations::euler(0, 45, 0);
    PlayerModel::instance().setPosition(Vector3(100, 37, -20));
    PlayerModel::instance().setRotation(saved);
    w->marker("FirstStartPosition", Vector3(40, 5, -300));
    sceneStart();
    w->frame();

    ASSERT_NE(player(), nullptr);
    expectNear(player()->transform()->position(), Vector3(100, kStartHeight, -20));
    EXPECT_LT(degreesBetween(player()->transform()->rotation(), saved), 0.01f);
    expectNear(PlayerModel::instance().position(), Vector3(100, 37, -20));
}

// An all-zero quaternion is no rotation, so it has to be replaced by identity before the vehicle
// is placed. No start object exists here, which shows that the saved position alone is enough.
TEST_F(GameScriptTest, SavedPositionWithoutASavedRotationStartsUpright) {
    start(GameType::FREE);
    PlayerModel::instance().setPosition(Vector3(100, 37, -20)); // the rotation reads as (0, 0, 0, 0)
    sceneStart();
    w->frame();

    ASSERT_NE(player(), nullptr);
    expectNear(player()->transform()->position(), Vector3(100, kStartHeight, -20));
    EXPECT_LT(degreesBetween(player()->transform()->rotation(), Rotations::identity()), 0.01f);
}

// The distance grows by one for each 500 units sailed.
TEST_F(GameScriptTest, SailingAThousandUnitsAddsTwoToTheDistanceAndSavesThePose) {
    start(GameType::FREE);
    w->marker("FirstStartPosition", Vector3(0, 0, -400));
    PlayerModel::instance().setDistance(0);
    sceneStart();
    w->frame();
    ASSERT_NE(player(), nullptr);
    const Vector3 from = player()->transform()->position();

    // The player's behaviour publishes the pose every frame; sail 1000 units in 4 s.
    const int frames = 160;
    // 160 frames over 4 s move the ship 6.25 units at a time, ending exactly 1000 units from the
    // start.
    for (int i = 1; i <= frames; ++i) {
        Registry::playerCurrentPosition = from + Vector3(1000.0f * i / frames, 0, 0);
        w->frame();
    }
    // Saving is periodic, so the extra time lets a save run after the last move; without it the
    // final stretch could be missing from both values.
    w->seconds(1.1);

    EXPECT_NEAR(PlayerModel::instance().distance(), 2.0f, 1e-3f);
    expectNear(PlayerModel::instance().position(), from + Vector3(1000, 0, 0));
}

// The saved pose and the free start object are both decoys here, and neither may affect a battle.
TEST_F(GameScriptTest, BattleStartsAtItsStartObjectAndSavesNoPose) {
    start(GameType::BATTLE);
    const Quaternion facing = Rotations::euler(0, 180, 0);
    PlayerModel::instance().setPosition(Vector3(100, 37, -20));
    PlayerModel::instance().setDistance(0);
    w->marker("FirstStartPosition", Vector3(40, 5, -300));
    w->marker("BattleStartPosition", Vector3(-500, 9, 250), facing);
    GameScript* script = sceneStart();
    w->frame();

    ASSERT_NE(player(), nullptr);
    expectNear(player()->transform()->position(), Vector3(-500, kStartHeight, 250));
    EXPECT_LT(degreesBetween(player()->transform()->rotation(), facing), 0.01f);
    EXPECT_FALSE(script->isInvoking("savePosition"));
    // A jump of about 400 units would add roughly 0.8 to the distance at the free game's rate, so
    // the unchanged zero below shows that a battle does not count it.
    Registry::playerCurrentPosition = Vector3(-100, 0, 250);
    w->seconds(3);
    expectNear(PlayerModel::instance().position(), Vector3(100, 37, -20));
    EXPECT_EQ(PlayerModel::instance().distance(), 0.0f);
    EXPECT_EQ(w->events("battle_start"), 1);
}

TEST_F(GameScriptTest, MissingStartObjectIsLoggedAndTheVehicleStaysWhereItWasMade) {
    start(GameType::BATTLE);
    // Capturing has to begin before the script runs, or the message would be missed.
    test::LogCapture log;
    sceneStart();
    w->frame();
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(log.contains("BattleStartPosition"));
    // The vehicle is not raised to the start height either: without a start object it is not
    // placed at all.
    expectNear(player()->transform()->position(), Vec3::zero);
}

// The start event is still sent, so the scene has awoken and just the vehicle is held back.
TEST_F(GameScriptTest, OnlineStartWaitsForTheRoom) {
    start(GameType::ONLINE_ARENA);
    for (int n = 1; n <= 19; ++n)
        w->marker("OnlineStartPosition" + std::to_string(n), Vector3(100.0f * n, 0, 0));
    sceneStart();
    w->seconds(3);
    EXPECT_EQ(player(), nullptr);
    EXPECT_EQ(GameObject::find("Cruiser(Clone)"), nullptr);
    EXPECT_EQ(w->events("free_start"), 1);
}

// Calls loadVehicle() directly, in place of joining a room, and repeats it because the chosen
// start and the offset may differ each time.
TEST_F(GameScriptTest, OnlineVehicleStartsNearOneOfTheNineteenStartObjects) {
    start(GameType::ONLINE_ARENA);
    for (int n = 1; n <= 19; ++n)
        w->marker("OnlineStartPosition" + std::to_string(n), Vector3(100.0f * n, 0, 50));
    GameScript* script = sceneStart();
    for (int i = 0; i < 20; ++i) {
        script->loadVehicle();
        ASSERT_NE(player(), nullptr);
        const Vector3 p = player()->transform()->position();
        // The starts are 100 apart and the offset is at most 7.5, so rounding finds the chosen
        // one: x 1306 gives 1300, an offset of 6.
        const float nearest = std::round(p.x / 100.0f) * 100.0f;
        EXPECT_GE(nearest, 100.0f);
        EXPECT_LE(nearest, 1900.0f);
        EXPECT_LE(std::abs(p.x - nearest), 7.5f);
        EXPECT_LE(std::abs(p.z - 50), 7.5f);
        EXPECT_NEAR(p.y, kStartHeight, 1e-3f);
        expectNear(Registry::playerCurrentPosition, p); // readers before the first frame see the start
        // Removed at once, since no frame runs in this loop to carry out a delayed destroy, so
        // each round begins without the previous vehicle.
        Object::destroyImmediate(player()->gameObject());
    }
}

} // namespace
} // namespace iw
