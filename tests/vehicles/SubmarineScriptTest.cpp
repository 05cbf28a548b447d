/*
 * Checks how a submarine turns vertical orders into thrust or pitching, how the water carries it,
 * and how it sinks when dead. The parameterised tests put a fresh vehicle in a new VehicleWorld
 * and look at the result of one call or one physics step, so the expected values can be worked out
 * by hand. The others run two or three simulated seconds and check roughly where the hull ends up.
 * State is set on the vehicle before time runs, since the first step already acts on it.
 */
#include <gtest/gtest.h>

#include "vehicles/VehicleWorld.h"

namespace iw::test {
namespace {

constexpr float dt = static_cast<float>(VehicleWorld::step);

// ----- Vertical orders ----------------------------------------------------------------------

struct VerticalCase {
    const char* what;
    float height;
    float speed;
    // Positive values lower the bow, as a positive x angle given to Rotations::euler() does.
    float bowDownDegrees;
    float order;
    float thrustTarget;
    float torqueTarget;
};

class VerticalTest : public ::testing::TestWithParam<VerticalCase> {};

TEST_P(VerticalTest, DiveOrderBecomesStraightThrustWhenSlowAndPitchWhenUnderWay) {
    const VerticalCase& c = GetParam();
    VehicleWorld w;
    auto* sub = w.vehicle<SubmarineScript>("Enemy", Vector3(0, c.height, 0));
    sub->transform()->setRotation(Rotations::euler(c.bowDownDegrees, 0, 0));
    // The velocity follows forward(), so the rotation has to be set first; otherwise a bow-down
    // case would move level.
    sub->rigidbody()->setVelocity(sub->forward() * c.speed);
    sub->currentPitch = c.order;
    // Called by hand with no frame run, so exactly one smoothing step is taken from zero. With dt
    // 0.02 a thrust target of 0.3 gives 0.3 × 0.02 = 0.006, and a torque target of 1 gives 0.04.
    sub->setupVecticalTorqueAndForce();
    // One step at the default rate 0.1: thrust moves 0.1 × dt × 10 and torque 0.1 × dt × 20 of the way.
    EXPECT_NEAR(sub->currentPitchForVerticalThrust, c.thrustTarget * 0.1f * dt * 10.0f, 1e-6) << c.what;
    EXPECT_NEAR(sub->currentPitchForVerticalTorque, c.torqueTarget * 0.1f * dt * 20.0f, 1e-6) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerticalTest,
    ::testing::Values(VerticalCase{"at rest rises straight", -20, 0, 0, 1, 1, 0},
                      VerticalCase{"slow at 2 still straight", -20, 2, 0, -1, -1, 0},
                      VerticalCase{"under way and deep pitches", -20, 5, 0, 1, 0, 1},
                      VerticalCase{"under way near the surface: 30 % thrust, no bow-up", -1, 5, 0, 1, 0.3f,
                                   0},
                      VerticalCase{"under way near the surface may pitch down", -1, 5, 0, -1, -0.3f, -1},
                      VerticalCase{"bow 12 degrees down: no further pitch", -20, 5, 12, -1, 0, 0},
                      VerticalCase{"bow 11 degrees down still pitches", -20, 5, 11, -1, 0, -1}));

TEST(SubmarineScript, AtRestARisingOrderLiftsItStraightUp) {
    VehicleWorld w;
    auto* sub = w.vehicle<SubmarineScript>("Enemy", Vector3(0, -30, 0));
    sub->seaVehicleParams.turnValue = 2.0f;
    sub->seaVehicleParams.verticalTurnChangeValue = 1.0f;
    VehicleWorld::drive(*sub, 0.0f, 0.0f, 1.0f);
    w.seconds(3.0);
    EXPECT_GT(sub->position().y, -29.0f);
    EXPECT_NEAR(sub->forward().y, 0.0f, 0.01f) << "no pitching at rest";
}

// ----- Buoyancy -----------------------------------------------------------------------------

struct BuoyancyCase {
    float height;
    float weights;
};

class SubBuoyancyTest : public ::testing::TestWithParam<BuoyancyCase> {};

TEST_P(SubBuoyancyTest, NeutralUnderWaterFadingToNothingAboveTheSurface) {
    VehicleWorld w;
    auto* sub = w.vehicle<SubmarineScript>("Enemy", Vector3(0, GetParam().height, 0));
    w.physicsStep();
    // Buoyancy less gravity, in units of g, over one step: at 0.05 above the surface half the
    // weight is carried, so the speed is -0.5 × 9.81 × 0.02 = -0.098.
    EXPECT_NEAR(sub->rigidbody()->velocity().y, (GetParam().weights - 1.0f) * VehicleWorld::g * dt, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Heights, SubBuoyancyTest,
                         ::testing::Values(BuoyancyCase{-15.0f, 1.0f}, BuoyancyCase{-0.01f, 1.0f},
                                           BuoyancyCase{0.05f, 0.5f}, BuoyancyCase{0.1f, 0.0f},
                                           BuoyancyCase{2.0f, 0.0f}));

TEST(SubmarineScript, WithoutOrdersItHoldsItsDepth) {
    VehicleWorld w;
    auto* sub = w.vehicle<SubmarineScript>("Enemy", Vector3(0, -15, 0));
    w.seconds(3.0);
    EXPECT_NEAR(sub->centerOfMassHeight(), -15.0f, 0.05f);
}

// ----- Sinking ------------------------------------------------------------------------------

TEST(SubmarineScript, ADeadSubmarineSinksByTheBowAndReportsItsDeathOnce) {
    VehicleWorld w;
    int reports = 0;
    // The handler is static and captures a local by reference, so it is cleared below before
    // reports goes out of scope.
    WaterVehicleScript::setCharacterRemovedHandler([&](Component&, WaterVehicleScript&, bool) { ++reports; });
    auto* sub = w.vehicle<SubmarineScript>("Enemy", Vector3(0, -5, 0));
    sub->rigidbody()->setAngularDrag(1.0f);
    sub->bornScript = GameObject::create("spawn point")->addComponent<OrdersBehaviour>();
    VehicleWorld::drive(*sub, 1.0f);
    sub->currentThrust = 1.0f;
    sub->health = 0.0f;
    // The dead vehicle goes through about 100 steps of 0.02 s, yet the handler may run only once.
    w.seconds(2.0);
    WaterVehicleScript::setCharacterRemovedHandler(nullptr);
    EXPECT_EQ(reports, 1);
    EXPECT_FLOAT_EQ(sub->seaVehicleParams.engine, 0.0f);
    EXPECT_LT(sub->position().y, -10.0f);
    EXPECT_LT(sub->forward().y, 0.0f) << "bow first";
}

} // namespace
} // namespace iw::test
