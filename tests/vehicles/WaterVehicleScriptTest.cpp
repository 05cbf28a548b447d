/*
 * Tests the shared vehicle script: damage, depth checks, smoothing of orders, freezing, difficulty
 * scaling, righting torque, waves, behaviour creation, removal and contacts. Each test builds its
 * own VehicleWorld, sets fields on the vehicle and then either calls a method directly or runs
 * frames. Some fields are read when a vehicle is activated or in its first frame, so the order of
 * the setup lines matters. Behaviour factories and the removal handler are static, so tests that
 * install a function clear it afterwards. Some results are compared without tolerance, because two
 * ways of computing them have to agree exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "data/Vehicles.h"
#include "platform/ui.h"
#include "vehicles/VehicleWorld.h"

namespace iw::test {
namespace {

using BT = WaterVehicleScript::BehaviourType;
using GT = GameManager::GameType;

// ----- Hits ---------------------------------------------------------------------------------

struct HitCase {
    BT type;
    float healthAfter;
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

// A hit of 10 costs the human 10 × 0.35 = 3.5 and leaves 96.5, costs a Random opponent all 10, and
// leaves an Online one at 100. The damage event and the push are expected for all three types.
TEST_P(HitTest, PlayerTakes35PercentAndOnlineOpponentKeepsHealthButIsStillPushed) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 5, 0));
    v->behaviourType = GetParam().type;
    v->effects.slider = v->gameObject()->addComponent<Slider>();
    v->explosionDamage(10.0f, Vector3(0, 5, -10), 1.0f, 0, 0);
    EXPECT_NEAR(v->health, GetParam().healthAfter, 1e-4);
    EXPECT_NEAR(v->effects.slider->value(), GetParam().healthAfter / 100.0f, 1e-4);
    EXPECT_EQ(w.events("hit_damage"), 1);
    w.physicsStep();
    EXPECT_GT(v->rigidbody()->velocity().z, 0.05f) << "pushed away from the explosion";
}

INSTANTIATE_TEST_SUITE_P(ByBehaviourType, HitTest,
                         ::testing::Values(HitCase{BT::Human, 96.5f}, HitCase{BT::Random, 90.0f},
                                           HitCase{BT::Online, 100.0f}));

TEST(WaterVehicleScript, KillCreditIsSetOnceByTheLethalHitOnly) {
    VehicleWorld w;
    auto* credited = w.vehicle("Enemy", Vector3(0, 5, 0));
    credited->behaviourType = BT::Random;
    // Random takes the damage unscaled, so 5 - 8 leaves -3: health is not clamped at zero.
    credited->health = 5.0f;
    credited->explosionDamage(8.0f, Vector3(0, 5, -5), 1.0f, 0, 7);
    EXPECT_FLOAT_EQ(credited->health, -3.0f);
    EXPECT_EQ(credited->destroyedByViewId, 7);
    credited->explosionDamage(8.0f, Vector3(0, 5, -5), 1.0f, 0, 9);
    EXPECT_EQ(credited->destroyedByViewId, 7);
    EXPECT_FLOAT_EQ(credited->health, -3.0f) << "a dead vehicle ignores hits";
    EXPECT_EQ(w.events("hit_damage"), 1);

    auto* anonymous = w.vehicle("Enemy", Vector3(50, 5, 0));
    anonymous->behaviourType = BT::Random;
    anonymous->health = 5.0f;
    // A lethal hit with id 0 leaves the kill uncredited, and the later hit by 9 cannot claim it
    // because the vehicle is already dead.
    anonymous->explosionDamage(8.0f, Vector3(50, 5, -5), 1.0f, 0, 0);
    anonymous->explosionDamage(8.0f, Vector3(50, 5, -5), 1.0f, 0, 9);
    EXPECT_EQ(anonymous->destroyedByViewId, 0);
}

// ----- Depth predicates ---------------------------------------------------------------------

struct DepthCase {
    float height;
    bool onTheWater, notDeep, deep, veryDeep, invisible;
};

class DepthTest : public ::testing::TestWithParam<DepthCase> {};

// The cases put the limits at 0, -2, -10 and -60, with the limit itself outside each range. At
// exactly -2 a vehicle is therefore neither deep nor not deep, so those two predicates are not
// opposites.
TEST_P(DepthTest, PredicatesUseTheCenterOfMassPointWithStrictBounds) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 0, 0));
    // The point sits 1 below the origin: the tests must use it, not the origin.
    v->points.centerOfMass->setLocalPosition(Vector3(0, -1, 0));
    // The point hangs 1 below the origin, so the origin goes 1 higher: for height 0.5 the vehicle
    // is placed at 1.5.
    v->transform()->setPosition(Vector3(0, GetParam().height + 1.0f, 0));
    const DepthCase& c = GetParam();
    EXPECT_EQ(v->isOnTheWater(), c.onTheWater);
    EXPECT_EQ(v->isNotDeepInTheWater(), c.notDeep);
    EXPECT_EQ(v->isDeepInTheWater(), c.deep);
    EXPECT_EQ(v->isVeryDeepInTheWater(), c.veryDeep);
    EXPECT_EQ(v->isInvisibleDeepInTheWater(), c.invisible);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, DepthTest,
                         ::testing::Values(DepthCase{0.5f, true, true, false, false, false},
                                           DepthCase{0.0f, false, true, false, false, false},
                                           DepthCase{-2.0f, false, false, false, false, false},
                                           DepthCase{-2.5f, false, false, true, false, false},
                                           DepthCase{-10.0f, false, false, true, false, false},
                                           DepthCase{-10.5f, false, false, true, true, false},
                                           DepthCase{-60.0f, false, false, true, true, false},
                                           DepthCase{-60.5f, false, false, true, true, true}));

// Compares with == and no tolerance, over offsets, uneven scales and large tilts, so
// centerOfMassHeight() and hullFrame() must give the very float that the point's own position()
// gives.
TEST(WaterVehicleScript, CenterOfMassHeightIsThePointsWorldHeightToTheLastBit) {
    VehicleWorld w;
    auto* v = w.vehicle<ShipScript>("Enemy", Vector3(0, 0, 0));
    Transform* point = v->points.centerOfMass.get();
    ASSERT_TRUE(point && point->parent() == v->transform());
    const Vector3 offsets[] = {{0, -1, 0}, {0.37f, -2.1f, 13.9f}, {-4.2f, 0.6f, -17.3f}};
    const Vector3 scales[] = {{1, 1, 1}, {1.3f, 0.7f, 2.1f}};
    for (const Vector3& offset : offsets)
        for (const Vector3& scale : scales)
            for (float trim : {0.0f, 3.7f, -12.0f, 95.0f})
                for (float heel : {0.0f, 0.8f, -7.5f, 181.0f})
                    for (bool fresh : {false, true}) {
                        point->setLocalPosition(offset);
                        v->transform()->setLocalScale(scale);
                        v->transform()->setPositionAndRotation(Vector3(12.5f, -0.37f, -800.25f),
                                                               Rotations::euler(trim, 41.0f, heel));
                        // Read once the hull's matrix is up to date, and once while it is stale.
                        if (fresh) (void)v->transform()->localToWorldMatrix();
                        const float want = point->position().y;
                        EXPECT_TRUE(v->centerOfMassHeight() == want) << trim << " " << heel << " " << fresh;
                        EXPECT_TRUE(v->hullFrame(*v->rigidbody()).centerOfMassHeight == want)
                            << trim << " " << heel << " " << fresh;
                    }
}

// Compares bytes because == treats 0 and -0 as equal, and the sign of a zero counts here.
bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(WaterVehicleScript, HullFrameAxesAreTheRotatedUnitVectorsToTheLastBit) {
    // Unit and unnormalised rotations; the plain poses, every part one of ±0 and ±1, where a sum's
    // zero could come out with the wrong sign.
    std::vector<Quaternion> rotations = {Quaternion(-0.0f, 0.6f, -0.0f, 0.8f),
                                         Quaternion(2.0f, 0.5f, -3.0f, 1e-3f)};
    // All 4 × 4 × 4 × 4 = 256 combinations are tried as they stand, unnormalised, including the
    // one made of zeros.
    const float plain[] = {0.0f, -0.0f, 1.0f, -1.0f};
    for (float w : plain)
        for (float x : plain)
            for (float y : plain)
                for (float z : plain)
                    rotations.push_back(Quaternion(w, x, y, z));
    for (float trim : {0.0f, 0.4f, -12.0f, 90.0f})
        for (float yaw : {0.0f, 41.0f, -170.0f})
            for (float heel : {0.0f, -0.9f, 7.5f, 181.0f})
                rotations.push_back(Rotations::euler(trim, yaw, heel));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> part(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        // Each draw is tested both raw and normalised, so the axes have to match for lengths other
        // than 1 too.
        const Quaternion q(part(random), part(random), part(random), part(random));
        rotations.push_back(q);
        rotations.push_back(glm::normalize(q));
    }
    for (const Quaternion& q : rotations) {
        const HullFrame f = HullFrame::of(q);
        // glm stores matrices by column, so m[column][1] picks the y row. Its dot product with a
        // local offset gives that offset's height in world space.
        const glm::mat3 m = glm::mat3_cast(q);
        EXPECT_TRUE(sameBits(f.bow, q * Vector3(0, 0, 1))) << q.w << " " << q.x << " " << q.y << " " << q.z;
        EXPECT_TRUE(sameBits(f.starboard, q * Vector3(1, 0, 0)))
            << q.w << " " << q.x << " " << q.y << " " << q.z;
        EXPECT_TRUE(sameBits(f.up, q * Vector3(0, 1, 0))) << q.w << " " << q.x << " " << q.y << " " << q.z;
        EXPECT_TRUE(sameBits(f.heightRow, Vector3(m[0][1], m[1][1], m[2][1])))
            << q.w << " " << q.x << " " << q.y << " " << q.z;
    }
}

// ----- Smoothing and freezing ---------------------------------------------------------------

TEST(WaterVehicleScript, ReleasedHelmReturnsTwentyTimesFasterThanItIsApplied) {
    // Starting from a roll of 1, order 0 moves 0.04 of the way to 0.96, order 0.01 moves 0.002 of
    // the remaining 0.99 to 0.99802, and order -1 moves 0.002 of 2 to 0.996. Even an order as
    // small as 0.01 counts as a held helm.
    struct Case {
        float order;
        float expectedRoll;
    };
    // One frame of 0.02 s at the default rate 0.1: factor 0.002, or 0.04 for a released helm.
    for (Case c :
         {Case{0.0f, 0.96f}, Case{0.01f, 1.0f - 0.99f * 0.002f}, Case{-1.0f, 1.0f - 2.0f * 0.002f}}) {
        VehicleWorld w;
        auto* v = w.vehicle("Enemy", Vector3(0, 5, 0));
        VehicleWorld::drive(*v, 1.0f, c.order, 1.0f);
        v->currentRoll = 1.0f;
        w.physicsStep();
        EXPECT_NEAR(v->currentRoll, c.expectedRoll, 1e-5) << "roll order " << c.order;
        EXPECT_NEAR(v->currentThrust, 0.002f, 1e-6);
        EXPECT_NEAR(v->currentPitch, 0.002f, 1e-6);
    }
}

// A vehicle with no behaviour has no order to move towards, so the smoothed value is kept rather
// than drifting back to zero.
TEST(WaterVehicleScript, WithoutBehaviourTheSmoothedOrdersStay) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 5, 0));
    v->currentThrust = 0.5f;
    w.frame(3);
    EXPECT_EQ(v->behaviourScript.get(), nullptr);
    EXPECT_FLOAT_EQ(v->currentThrust, 0.5f);
}

TEST(WaterVehicleScript, PropellersBubblesAndEngineShowEachFramesOrderZerosSignIncluded) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 5, 0));
    auto* helix = GameObject::create("Propeller")->addComponent<Animator>();
    auto* bubbles = GameObject::create("Bubbles")->addComponent<ParticleSystem>();
    auto* engine = GameObject::create("Engine")->addComponent<AudioSource>();
    v->effects.helixes.push_back(helix);
    v->effects.bubbles.push_back(bubbles);
    v->effects.engineSound = engine;
    auto* b = VehicleWorld::drive(*v);
    // The repeats and the step from -0 to 0 matter: an update skipped because the order compares
    // equal would leave the volume at 2 or the zero's sign stale.
    for (float order : {0.5f, 0.5f, -0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 1.0f}) {
        b->thrust = order;
        // The player's behaviour sets the engine's volume too: the vehicle's order still shows.
        engine->volume = 2.0f;
        w.frame();
        const float spin = order < 0.0f ? std::fabs(4.0f * order) : std::fabs(1.7f * order);
        EXPECT_EQ(bubbles->startSize, order) << order;
        EXPECT_EQ(std::signbit(bubbles->startSize), std::signbit(order)) << order;
        EXPECT_EQ(helix->speed, spin) << order;
        EXPECT_EQ(engine->volume, std::fabs(order)) << order;
        EXPECT_EQ(engine->pitch, 0.7f + 0.6f * std::fabs(order)) << order;
    }
}

struct FreezeCase {
    GT game;
    // Only the tag varies; the vehicle is placed on the Enemy side in each case.
    const char* tag;
    float distance;
    float health;
    bool frozen;
};

class FreezeTest : public ::testing::TestWithParam<FreezeCase> {};

// In free roaming the limit lies between 949 and 951 from the player, and a Neutral tag is exempt.
// In a battle a distance of 5000 does not freeze an enemy, but zero health stops the engine even
// at 10.
TEST_P(FreezeTest, FarComputerVehiclesInFreeRoamingAndDeadOnesStopTheirEngines) {
    const FreezeCase& c = GetParam();
    VehicleWorld w(c.game);
    Registry::playerCurrentPosition = Vector3(0, 0, 0);
    auto* v = w.vehicle("Enemy", Vector3(c.distance, 0, 0), c.tag);
    v->health = c.health;
    auto* b = VehicleWorld::drive(*v, 1.0f);
    w.frame();
    // Freezing clears the order held by the behaviour itself, not just the vehicle's smoothed
    // thrust.
    EXPECT_FLOAT_EQ(b->thrust, c.frozen ? 0.0f : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreezeTest,
                         ::testing::Values(FreezeCase{GT::FREE, "Enemy", 951, 100, true},
                                           FreezeCase{GT::FREE, "Friend", 951, 100, true},
                                           FreezeCase{GT::FREE, "Neutral", 951, 100, false},
                                           FreezeCase{GT::FREE, "Enemy", 949, 100, false},
                                           FreezeCase{GT::BATTLE, "Enemy", 5000, 100, false},
                                           FreezeCase{GT::BATTLE, "Enemy", 10, 0, true}));

// ----- Difficulty and the player's upgrades -------------------------------------------------

struct DifficultyCase {
    GT game;
    GameManager::Difficulty difficulty;
    const char* side;
    float interval;
    float damage;
};

class DifficultyTest : public ::testing::TestWithParam<DifficultyCase> {};

TEST_P(DifficultyTest, OnlyEnemiesInBattlesAreScaled) {
    const DifficultyCase& c = GetParam();
    VehicleWorld w(c.game);
    GameManager::instance().setDifficulty(c.difficulty);
    GameObject* object = w.hull(c.side, Vector3(0, 5, 0));
    // The object is inactive while the script is added and filled in, so activation sees these
    // weapon values and the chosen difficulty. No frame is run: the scaling has to happen in
    // setActive(true).
    object->setActive(false);
    auto* v = object->addComponent<WaterVehicleScript>();
    v->behaviourType = VehicleWorld::noBehaviour;
    v->weapons.gunLoadingInterval = 1.6f;
    v->weapons.gunDamage = 10.0f;
    v->weapons.gunShootingError = 0.004f;
    object->setActive(true);
    EXPECT_NEAR(v->weapons.gunLoadingInterval, c.interval, 1e-5);
    EXPECT_NEAR(v->weapons.gunDamage, c.damage, 1e-4);
    EXPECT_FLOAT_EQ(v->weapons.gunShootingError, 0.004f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DifficultyTest,
    ::testing::Values(DifficultyCase{GT::BATTLE, GameManager::Difficulty::HARD, "Enemy", 1.0f, 16.0f},
                      DifficultyCase{GT::BATTLE, GameManager::Difficulty::EASY, "Enemy", 1.6f / 0.6f, 6.0f},
                      DifficultyCase{GT::BATTLE, GameManager::Difficulty::MEDIUM, "Enemy", 1.6f / 1.1f,
                                     11.0f},
                      DifficultyCase{GT::BATTLE, GameManager::Difficulty::HARD, "Friend", 1.6f, 10.0f},
                      DifficultyCase{GT::FREE, GameManager::Difficulty::HARD, "Enemy", 1.6f, 10.0f}));

// An upgrade value of 50 raises the engine by a quarter, 1000 to 1250, and turning by a tenth, 10
// to 11. The computer's vehicle gets the same start values and must keep them.
TEST(WaterVehicleScript, PlayersEngineAndControlsUpgradesScaleOnlyTheHumanVehicle) {
    VehicleWorld w;
    Vehicle* model = GameManager::instance().getCurrentVehicleModel();
    ASSERT_NE(model, nullptr);
    model->engine.setValue(50.0f);
    model->controls.setValue(50.0f);
    auto* player = w.vehicle("Player", Vector3(0, 5, 0));
    player->behaviourType = BT::Human;
    auto* computer = w.vehicle("Enemy", Vector3(50, 5, 0));
    for (auto* v : {player, computer}) {
        v->seaVehicleParams.engine = 1000.0f;
        v->seaVehicleParams.turnValue = 10.0f;
    }
    w.frame();
    EXPECT_FLOAT_EQ(player->seaVehicleParams.engine, 1250.0f);
    EXPECT_FLOAT_EQ(player->seaVehicleParams.turnValue, 11.0f);
    EXPECT_FLOAT_EQ(player->seaVehicleParams.enemyFindRadius, 950.0f);
    EXPECT_FLOAT_EQ(computer->seaVehicleParams.engine, 1000.0f);
    EXPECT_FLOAT_EQ(computer->seaVehicleParams.turnValue, 10.0f);
    EXPECT_FLOAT_EQ(computer->seaVehicleParams.enemyFindRadius, 500.0f);
}

// ----- Stabiliser and waves -----------------------------------------------------------------

TEST(WaterVehicleScript, StabiliserRightsRollOnlyBeyondOneDegree) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 0, 0));
    // Angles may wrap, so 359 is one degree to the other side; both limits belong to the dead
    // band.
    for (float heel : {1.0f, 359.0f}) {
        v->transform()->setRotation(Rotations::euler(0, 0, heel));
        EXPECT_NEAR(Vectors::magnitude(v->getStabilizatorTorque(100)), 0.0f, 1e-3) << heel;
    }
    v->transform()->setRotation(Rotations::euler(0, 0, 1.5f));
    const Vector3 t = v->getStabilizatorTorque(100);
    // -10 × 1000 × sin(1.5°) is about -262 around the bow, opposing the heel. The factor 100
    // passed in plays no part in this share.
    const float expected = -10.0f * VehicleWorld::mass * std::sin(1.5f * Mathf::Deg2Rad);
    EXPECT_NEAR(glm::dot(t, v->forward()), expected, 1e-2);
}

TEST(WaterVehicleScript, StabiliserTrimIsFiveTimesStrongerNearTheSurface) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 0, 0));
    v->transform()->setRotation(Rotations::euler(10, 0, 0)); // bow down
    const float fy = v->forward().y;
    ASSERT_LT(fy, 0.0f);
    // With the bow 10 degrees down, forward().y is about -0.174, giving about -86,800 here and a
    // fifth of that, about -17,400, at the depth of 5 below.
    EXPECT_NEAR(glm::dot(v->getStabilizatorTorque(100), v->right()), VehicleWorld::mass * 500.0f * fy, 1.0f);
    v->transform()->setPosition(Vector3(0, -5, 0));
    EXPECT_NEAR(glm::dot(v->getStabilizatorTorque(100), v->right()), VehicleWorld::mass * 100.0f * fy, 1.0f);
}

// The stabiliser as its angles give it, test by test: the torque must be this to the last bit.
Vector3 stabiliserFromAngles(const WaterVehicleScript& v, float k) {
    const float mass = v.rigidbody()->mass();
    const Quaternion rotation = v.transform()->rotation();
    const Vector3 bow = rotation * Vector3(0, 0, 1);
    const Vector3 euler = Rotations::tiltAngles(rotation);
    Vector3 torque(0, 0, 0);
    // A roll near 0 may read as just above 0 or just below 360, so the dead band is cut off at
    // both ends.
    if (std::fabs(euler.z) > 1.0f && std::fabs(euler.z) < 359.0f)
        torque += bow * -10.0f * mass * std::sin(euler.z * Mathf::Deg2Rad);
    if (std::fabs(std::sin(euler.x * Mathf::Deg2Rad)) > 0.01f) {
        const float kk = v.isNotDeepInTheWater() ? 5.0f * k : k;
        // The sign times the size equals bow.y. The order of the multiplications decides the
        // rounding, so changing it could break the exact comparison.
        torque += v.right() * mass * (kk * Mathf::sign(bow.y) * std::fabs(bow.y));
    }
    return torque;
}

TEST(WaterVehicleScript, StabiliserTorqueIsExactlyTheAnglesOwnAtTheEdgesOfBothTests) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 0, 0));
    // Heels and trims on both sides of 1° and of a sine of 0.01 (0.573°), a hull on end and capsized.
    const float e = std::asin(0.01f) * Mathf::Rad2Deg;
    // The sine limit is approached from both sides, also as a negative angle and as 360 - e; the
    // larger trims stand the hull on end or turn it over.
    const float trims[] = {0,  0.3f, e - 0.001f, e,  e + 0.001f, -e,  -e - 0.001f, 360 - e,
                           10, -10,  89.999f,    90, -90,        120, 180};
    // Values crowd around 1 and 359 because an angle turned into a quaternion and back is rounded,
    // so the switch may not fall exactly at the nominal degree.
    const float heels[] = {0,  0.5f,    0.996f, 0.997f,   0.998f,   0.9999f, 1,  1.0001f, 1.003f, -0.997f,
                           -1, -1.001f, 359,    358.999f, 359.001f, 1.5f,    30, -30,     179.5f, 180};
    for (float yaw : {0.0f, 37.0f, 200.0f})
        for (float trim : trims)
            for (float heel : heels) {
                v->transform()->setRotation(Rotations::euler(trim, yaw, heel));
                // One depth on each side of -2, so both strengths, 500 and 100, are compared at
                // every pose.
                for (float depth : {0.0f, -5.0f}) {
                    v->transform()->setPosition(Vector3(0, depth, 0));
                    const Vector3 got = v->getStabilizatorTorque(100);
                    const Vector3 want = stabiliserFromAngles(*v, 100);
                    EXPECT_TRUE(got == want)
                        << "trim " << trim << " yaw " << yaw << " heel " << heel << " depth " << depth << ": "
                        << got.x << " " << got.y << " " << got.z << " instead of " << want.x << " " << want.y
                        << " " << want.z;
                }
            }
}

// A single call may return no torque, so up to 200 tries are made: at -2 none may rock, at -1.9 at
// least one must.
TEST(WaterVehicleScript, NoWaveRockingBelowTwoUnitsDeep) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, -2, 0));
    bool rocked = false;
    for (int i = 0; i < 200; ++i)
        rocked = rocked || Vectors::magnitude(v->getWaveInfluenceTorque()) > 0.0f;
    EXPECT_FALSE(rocked);
    v->transform()->setPosition(Vector3(0, -1.9f, 0));
    for (int i = 0; i < 200 && !rocked; ++i)
        rocked = Vectors::magnitude(v->getWaveInfluenceTorque()) > 0.0f;
    EXPECT_TRUE(rocked);
    EXPECT_EQ(v->getWaveInfluenceForce(), Vec3::zero);
}

// ----- Motion properties --------------------------------------------------------------------

TEST(WaterVehicleScript, SpeedIsNegativeAstern) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 5, 0));
    v->rigidbody()->setVelocity(Vector3(0, 0, -4));
    EXPECT_FLOAT_EQ(v->speed(), -4.0f);
    // At right angles to the bow, +z here, the full length sqrt(9 + 16) = 5 is returned. So
    // speed() is the size of the velocity with a sign, not its part along the bow; the horizontal
    // readings drop y.
    v->rigidbody()->setVelocity(Vector3(3, 4, 0));
    EXPECT_FLOAT_EQ(v->speed(), 5.0f) << "square to the hull counts as ahead";
    EXPECT_EQ(v->horisontalVelocity(), Vector3(3, 0, 0));
    EXPECT_FLOAT_EQ(v->horizontalSpeed(), 3.0f);
    EXPECT_EQ(v->viewId(), v->gameObject()->getInstanceID());
}

// ----- Behaviour creation -------------------------------------------------------------------

TEST(WaterVehicleScript, BehaviourComesFromTheFactoryOfItsTypeAndOnlyAMissingKnownOneIsLogged) {
    VehicleWorld w;
    // The factory is used only once the first frame runs, so behaviourType may still be changed
    // after w.vehicle() returns.
    WaterVehicleScript::setBehaviourFactory(BT::Random, [](GameObject& go) -> AbstractBehaviourScript* {
        return go.addComponent<OrdersBehaviour>();
    });
    // A known type whose behaviour this build lacks.
    WaterVehicleScript::setBehaviourFactory(BT::Patrol, nullptr);
    LogCapture log;
    auto* random = w.vehicle("Enemy", Vector3(0, 5, 0));
    random->behaviourType = BT::Random;
    auto* patrol = w.vehicle("Enemy", Vector3(50, 5, 0));
    patrol->behaviourType = BT::Patrol;
    auto* unknown = w.vehicle("Enemy", Vector3(100, 5, 0)); // a type outside the four
    w.frame();
    // The factories are static, so the lambda is removed before other tests run.
    WaterVehicleScript::setBehaviourFactory(BT::Random, nullptr);
    EXPECT_NE(dynamic_cast<OrdersBehaviour*>(random->behaviourScript.get()), nullptr);
    EXPECT_EQ(patrol->behaviourScript.get(), nullptr);
    EXPECT_EQ(unknown->behaviourScript.get(), nullptr);
    // The log names the type by its number, which is 2 for Patrol; the type outside the four must
    // stay silent.
    EXPECT_TRUE(log.contains("no behaviour of type 2"));
    EXPECT_FALSE(
        log.contains("no behaviour of type " + std::to_string(static_cast<int>(unknown->behaviourType))));
}

// ----- Destruction --------------------------------------------------------------------------

TEST(WaterVehicleScript, DestrotSelfEndsTheBehaviourTellsTheSpawnPointAndRemovesTheVehicleLater) {
    VehicleWorld w;
    int removed = 0;
    bool destroyedFlag = false;
    // Captures locals by reference, so it has to be cleared before the test returns. It runs
    // inside destrotSelf() itself, as removed is checked before a frame runs.
    WaterVehicleScript::setCharacterRemovedHandler([&](Component&, WaterVehicleScript&, bool destroyed) {
        ++removed;
        destroyedFlag = destroyed;
    });
    auto* v = w.vehicle("Enemy", Vector3(0, 5, 0));
    GameObject* spawnPoint = GameObject::create("spawn point");
    v->bornScript = spawnPoint->addComponent<OrdersBehaviour>();
    // Refs rather than raw pointers: they turn false once their object is destroyed, so they can
    // still be tested afterwards.
    Ref<AbstractBehaviourScript> behaviour = VehicleWorld::drive(*v);
    Ref<GameObject> object = v->gameObject();
    LogCapture log;
    // The first argument is the delay in seconds: one frame later the object still exists, and
    // after 1.1 s more it is gone.
    v->destrotSelf(1.0f, true);
    WaterVehicleScript::setCharacterRemovedHandler(nullptr);
    EXPECT_TRUE(log.contains("Enemy vehicle destructed.Destroy:True"));
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(destroyedFlag);
    w.frame();
    EXPECT_FALSE(behaviour) << "the base behaviour removes itself";
    EXPECT_TRUE(object);
    w.seconds(1.1);
    EXPECT_FALSE(object);
}

TEST(WaterVehicleScript, DisablingCancelsThePendingRemoval) {
    VehicleWorld w;
    auto* v = w.vehicle("Enemy", Vector3(0, 5, 0));
    Ref<GameObject> object = v->gameObject();
    LogCapture log;
    v->destrotSelf(0.5f, false);
    EXPECT_TRUE(log.contains("destructed.Destroy:False"));
    v->setEnabled(false);
    // Twice the 0.5 s delay passes, so a removal that was still pending would have happened.
    w.seconds(1.0);
    EXPECT_TRUE(object);
}

// ----- Contacts -----------------------------------------------------------------------------

struct ContactCase {
    const char* layer;
    bool trigger;
    bool submarine;
    bool onBarrier;
};

class ContactTest : public ::testing::TestWithParam<ContactCase> {};

// Solid Terrain marks both kinds of vehicle, solid Default marks the plain one and solid Friend
// does not. A Terrain trigger marks the plain vehicle but not a submarine.
TEST_P(ContactTest, TerrainAndBarriersMarkTheVehicle) {
    const ContactCase& c = GetParam();
    VehicleWorld w;
    GameObject* ground = GameObject::create("ground");
    ground->setLayer(LayerMask::nameToLayer(c.layer));
    ground->transform()->setPosition(Vector3(0, -1, 0));
    auto* box = ground->addComponent<BoxCollider>();
    box->setSize(Vector3(50, 2, 50));
    box->setIsTrigger(c.trigger);
    WaterVehicleScript* v = c.submarine ? w.vehicle<SubmarineScript>("Enemy", Vector3(0, 1.5f, 0))
                                        : w.vehicle<WaterVehicleScript>("Enemy", Vector3(0, 1.5f, 0));
    // The ground's top is at 0 and the hull's underside at 1.5 - 1 = 0.5, so at 5 units a second
    // they meet after about 0.1 s.
    v->rigidbody()->setVelocity(Vector3(0, -5, 0));
    w.frame(20);
    EXPECT_EQ(v->isOnBarrier, c.onBarrier);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContactTest,
    ::testing::Values(ContactCase{"Terrain", false, false, true}, ContactCase{"Default", false, false, true},
                      ContactCase{"Friend", false, false, false}, ContactCase{"Terrain", true, false, true},
                      ContactCase{"Terrain", true, true, false}, ContactCase{"Terrain", false, true, true}));

} // namespace
} // namespace iw::test
