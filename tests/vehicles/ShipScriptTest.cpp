/*
 * Runs ships in a small physics world and checks how they float, resist drift, sink, get credited
 * as kills, show their label and are removed when far away. Each test places a ship through
 * VehicleWorld, writes its public fields directly, advances by a physics step, frames or seconds,
 * and then reads the body, the log or the game's counters. Logs are captured from before the world
 * advances, since the messages come while it runs. Cases that differ only in numbers or side are
 * value-parameterised. GameManager and PlayerModel are reached through instance(), so their state
 * is shared with the code under test.
 */
#include <gtest/gtest.h>

#include "data/PlayerModel.h"
#include "platform/ui.h"
#include "vehicles/VehicleWorld.h"

namespace iw::test {
namespace {

using GT = GameManager::GameType;
// The same step as the physics uses, as a float, so that expected velocity changes are
// acceleration times exactly one step.
constexpr float dt = static_cast<float>(VehicleWorld::step);

// ----- Forces afloat ------------------------------------------------------------------------

struct BuoyancyCase {
    float height;
    float weights; // buoyancy as a multiple of the weight
};

class BuoyancyTest : public ::testing::TestWithParam<BuoyancyCase> {};

TEST_P(BuoyancyTest, SupportGrowsWithDepthUpToOnePointSevenWeights) {
    VehicleWorld w;
    auto* ship = w.vehicle<ShipScript>("Enemy", Vector3(0, GetParam().height, 0));
    w.physicsStep();
    const float expected = (GetParam().weights - 1.0f) * VehicleWorld::g * dt;
    EXPECT_NEAR(ship->rigidbody()->velocity().y, expected, 1e-3);
}

// Depths 1 and 3 expect the same 1.7, which pins the upper limit; 0.3 lies on the slope below it,
// and 0.1 above the water gets no support.
INSTANTIATE_TEST_SUITE_P(Depths, BuoyancyTest,
                         ::testing::Values(BuoyancyCase{-0.3f, 1.3f}, BuoyancyCase{-1.0f, 1.7f},
                                           BuoyancyCase{-3.0f, 1.7f}, BuoyancyCase{0.1f, 0.0f}));

struct SideCase {
    Vector3 velocity;
    float sideChange; // change of the sideways velocity in one step
};

class SideForceTest : public ::testing::TestWithParam<SideCase> {};

// A force of twenty times the mass is an acceleration of 20 whatever the ship weighs, so one step
// changes the drift by 20 * dt against its direction. The forward speed must stay as it was.
TEST_P(SideForceTest, DriftFasterThanOneUnitPerSecondMeetsTwentyTimesTheMass) {
    VehicleWorld w;
    auto* ship = w.vehicle<ShipScript>("Enemy", Vector3(0, 1, 0)); // above the water: no buoyancy
    ship->rigidbody()->setVelocity(GetParam().velocity);
    w.physicsStep();
    const Vector3 v = ship->rigidbody()->velocity();
    EXPECT_NEAR(v.x - GetParam().velocity.x, GetParam().sideChange, 1e-3);
    EXPECT_NEAR(v.z, GetParam().velocity.z, 1e-3);
}

// 0.9 lies under the threshold and is left alone, 1.5 is braked from either side, and a forward
// speed of 5 shows that only sideways motion counts.
INSTANTIATE_TEST_SUITE_P(Drifts, SideForceTest,
                         ::testing::Values(SideCase{Vector3(0.9f, 0, 0), 0.0f},
                                           SideCase{Vector3(1.5f, 0, 0), -20.0f * dt},
                                           SideCase{Vector3(-1.5f, 0, 0), 20.0f * dt},
                                           SideCase{Vector3(0, 0, 5), 0.0f}));

TEST(ShipScript, EngineAndHelmDriveTheShipAfloat) {
    VehicleWorld w;
    auto* ship = w.vehicle<ShipScript>("Enemy", Vector3(0, 0, 0));
    ship->seaVehicleParams.engine = 5000.0f;
    ship->seaVehicleParams.turnValue = 20000.0f;
    VehicleWorld::drive(*ship, 1.0f, 1.0f);
    ship->currentThrust = 1.0f;
    ship->currentRoll = 1.0f;
    // 40 frames are one second, by the same rate as the 120 frames for 3 s in the sinking test.
    w.frame(40);
    EXPECT_GT(ship->speed(), 1.0f);
    EXPECT_GT(ship->rigidbody()->angularVelocity().y, 0.01f) << "a positive helm turns to starboard";
    EXPECT_NEAR(ship->centerOfMassHeight(), 0.0f, 0.1f) << "floats at its point";
}

// ----- Sinking ------------------------------------------------------------------------------

TEST(ShipScript, ADeadShipSinksBowFirstWithoutEngineOrHelmAndIsRemovedOnce) {
    VehicleWorld w;
    auto* ship = w.vehicle<ShipScript>("Friend", Vector3(0, 0, 0));
    // The reference turns false once the object is destroyed, so it can be tested after the
    // removal, when the raw `ship` pointer must no longer be used.
    Ref<GameObject> object = ship->gameObject();
    ship->rigidbody()->setAngularDrag(2.0f);
    VehicleWorld::drive(*ship, 1.0f, 1.0f);
    ship->currentThrust = 1.0f;
    ship->currentRoll = 1.0f;
    ship->health = 0.0f;
    LogCapture log;
    w.frame(120); // 3 s
    EXPECT_TRUE(ship->dead);
    EXPECT_FLOAT_EQ(ship->seaVehicleParams.engine, 0.0f);
    EXPECT_NEAR(ship->rigidbody()->angularVelocity().y, 0.0f, 1e-3) << "no helm while sinking";
    EXPECT_LT(ship->forward().y, -0.05f) << "the bow goes down";
    EXPECT_LT(ship->centerOfMassHeight(), 0.0f);
    int lines = 0;
    // Health stays at 0 for all 120 frames, so a single matching line shows that the death is
    // handled once and not again on every step.
    for (auto& l : log.lines())
        lines += l.find("destructed.Destroy:True") != std::string::npos;
    EXPECT_EQ(lines, 1);
    ship->health = 50.0f; // a stream reporting health again does not revive it
    // 3 s have passed already, so this brings the total to 10.5 s, just beyond the 10 s after
    // which the wreck is removed.
    w.seconds(7.5);
    EXPECT_FALSE(object) << "removed 10 s after the first sinking step";
}

struct KillCase {
    const char* by; // "player", "friend" or "nobody"
    bool credited;
};

class KillTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillTest, OnlyThePlayersKillOfAnEnemyIsCreditedAndOnlyOnce) {
    VehicleWorld w(GT::FREE);
    auto* player = w.vehicle("Player", Vector3(0, 5, 100));
    GameManager::instance().currentVehicleScript = player;
    auto* mate = w.vehicle("Friend", Vector3(0, 5, 200));
    auto* enemy = w.vehicle<ShipScript>("Enemy", Vector3(0, 0, 0));
    // Copied into a string because comparing two `const char*` with == would compare addresses,
    // not text.
    const std::string by = GetParam().by;
    enemy->destroyedByViewId = by == "player" ? player->viewId() : by == "friend" ? mate->viewId() : 0;
    enemy->health = 0.0f;
    // The model's count may not start at zero, so the check is on the increase.
    const int shipsBefore = PlayerModel::instance().ships();
    LogCapture log;
    // The enemy stays at zero health for all 20 frames; a credit given on every frame would push
    // the counts past 1.
    w.frame(20);
    const int n = GetParam().credited ? 1 : 0;
    EXPECT_EQ(PlayerModel::instance().ships(), shipsBefore + n);
    EXPECT_EQ(GameManager::instance().destroyedEnemyCount, n);
    EXPECT_EQ(w.events("hit_destroy"), n);
    // The line is logged for every killer, credited or not; for "nobody" it names id 0.
    EXPECT_TRUE(log.contains("Destroyed By: " + std::to_string(enemy->destroyedByViewId) +
                             " Player: " + std::to_string(player->viewId())));
}

INSTANTIATE_TEST_SUITE_P(Killers, KillTest,
                         ::testing::Values(KillCase{"player", true}, KillCase{"friend", false},
                                           KillCase{"nobody", false}));

TEST(ShipScript, ADestroyedNeutralShipShowsItsExplosion) {
    VehicleWorld w;
    auto* ship = w.vehicle<ShipScript>("Neutral", Vector3(0, 0, 0));
    GameObject* explosion = GameObject::create("Explosion");
    explosion->transform()->setParent(ship->transform(), false);
    // Starts hidden, so finding it active afterwards can only come from the ship's death.
    explosion->setActive(false);
    ship->effects.explosion = explosion;
    ship->health = -1.0f;
    w.frame(2);
    EXPECT_TRUE(explosion->activeSelf());
}

// ----- Label --------------------------------------------------------------------------------

struct LabelCase {
    const char* side;
    bool shown;
    const char* text;
    Color textColor;
    Color fillColor;
};

class LabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTest, OfflineLabelNamesTheTeamAndHidesThePlayersOwn) {
    const LabelCase& c = GetParam();
    VehicleWorld w;
    // A colour unlike green and red, so that a fill left untouched can be told from one that was
    // set.
    const Color templateFill{1, 0.5f, 0, 1};
    auto* ship = w.vehicle<ShipScript>(c.side, Vector3(0, 0, 0));
    GameObject* label = GameObject::create("Label");
    label->transform()->setParent(ship->transform(), false);
    GameObject* textObject = GameObject::create("Text");
    textObject->transform()->setParent(label->transform(), false);
    // Moved off centre on purpose: the ship has to bring the text back to the label's origin,
    // which the last check expects.
    textObject->transform()->setLocalPosition(Vector3(3, 2, 0));
    auto* text = textObject->addComponent<Text>();
    auto* flag = label->addComponent<Image>();
    auto* fill = label->addComponent<Image>();
    fill->color = templateFill;
    label->setActive(false);
    // Only the label, flag and fill are handed over. The text is not, so the ship has to reach it
    // through the label's children.
    ship->effects.teamLable = label;
    ship->effects.teamLabelFlag = flag;
    ship->effects.sliderFill = fill;
    w.frame();
    EXPECT_EQ(label->activeSelf(), c.shown);
    EXPECT_EQ(text->text, c.text);
    EXPECT_EQ(text->color, c.textColor);
    EXPECT_EQ(fill->color, c.fillColor);
    EXPECT_EQ(flag->color, Color::clear());
    EXPECT_EQ(textObject->transform()->localPosition(), Vector3(0, 0, 0));
}

// Only the friend's fill turns green; the others keep the template colour. The player's own label
// is still filled in as "ENEMY" in red, but stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Sides, LabelTest,
    ::testing::Values(LabelCase{"Friend", true, "TEAM", Color::green(), Color::green()},
                      LabelCase{"Enemy", true, "ENEMY", Color::red(), Color{1, 0.5f, 0, 1}},
                      LabelCase{"Neutral", true, "ENEMY", Color::red(), Color{1, 0.5f, 0, 1}},
                      LabelCase{"Player", false, "ENEMY", Color::red(), Color{1, 0.5f, 0, 1}}));

// ----- Removal by distance ------------------------------------------------------------------

struct DistanceCase {
    GT game;
    const char* side;
    float distance;
    bool removed;
};

class CheckPositionTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(CheckPositionTest, FreeRoamingRemovesComputerShipsBeyondTheSpawnBand) {
    const DistanceCase& c = GetParam();
    VehicleWorld w(c.game);
    auto* ship = w.vehicle<ShipScript>(c.side, Vector3(c.distance, 0, 0));
    Ref<GameObject> object = ship->gameObject();
    LogCapture log;
    w.seconds(0.5);
    // A removed ship must be gone and have logged Destroy:False, unlike the Destroy:True of a
    // sinking one; a ship that stays must not have logged it.
    EXPECT_EQ(!object, c.removed);
    EXPECT_EQ(log.contains("destructed.Destroy:False"), c.removed);
}

// 1049 and 1051 bracket the limit from both sides. Neutral ships and the player stay beyond it,
// and in a battle even 5000 removes nobody.
INSTANTIATE_TEST_SUITE_P(Cases, CheckPositionTest,
                         ::testing::Values(DistanceCase{GT::FREE, "Friend", 1051, true},
                                           DistanceCase{GT::FREE, "Enemy", 1051, true},
                                           DistanceCase{GT::FREE, "Enemy", 1049, false},
                                           DistanceCase{GT::FREE, "Neutral", 1051, false},
                                           DistanceCase{GT::FREE, "Player", 1051, false},
                                           DistanceCase{GT::BATTLE, "Friend", 5000, false}));

} // namespace
} // namespace iw::test
