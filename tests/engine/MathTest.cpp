// Scalar, vector and rotation helpers against tables of known values in the world's conventions.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/math.h"

namespace iw {
namespace {

// An absolute tolerance, meant for components of about unit size. Near 365, the largest value it
// is used on, floats lie about 3e-5 apart, so it allows only some three steps there.
constexpr float kTol = 1e-4f;
/// Degrees: rotations compared through Rotations::angle.
constexpr float kAngleTol = 1e-2f;

// std::to_string prints six decimals, so a component such as 1e-7 shows as 0.000000 in a failure
// message.
std::string str(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The three checks don't stop the test, so one bad vector reports each component that is off. A
// NaN component fails too, because no comparison with NaN holds.
void expectVec(const Vector3& actual, const Vector3& expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol) << str(actual) << " vs " << str(expected);
    EXPECT_NEAR(actual.y, expected.y, tol) << str(actual) << " vs " << str(expected);
    EXPECT_NEAR(actual.z, expected.z, tol) << str(actual) << " vs " << str(expected);
}

// Asserted before rotations built from degenerate input are used, so that a NaN stops the test
// there instead of showing up as several vector mismatches.
bool finite(const Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// ---- Euler angles ----------------------------------------------------------------------------

TEST(Rotations, EulerFixedPointsAndOrder) {
    struct Case {
        Vector3 euler, in, out;
    };
    // Each row turns `in` by `euler`, in degrees. Trace of {90, 90, 90} on right: z takes right to
    // up, x takes up to forward, and y takes forward back to right. Any other order of the three
    // turns ends elsewhere.
    const std::vector<Case> cases = {
        {{0, 90, 0}, Vec3::forward, Vec3::right},
        {{90, 0, 0}, Vec3::forward, Vec3::down},
        {{0, 0, 90}, Vec3::right, Vec3::up},
        {{0, 0, 90}, Vec3::up, Vec3::left},
        {{0, -90, 0}, Vec3::forward, Vec3::left},
        {{-90, 0, 0}, Vec3::forward, Vec3::up},
        {{0, 180, 0}, Vec3::forward, Vec3::back},
        {{0, 90, 0}, Vec3::up, Vec3::up},
        // Combinations that only come out this way when z is applied first, then x, then y.
        {{90, 90, 0}, Vec3::up, Vec3::right},
        {{0, 90, 90}, Vec3::right, Vec3::up},
        {{90, 0, 90}, Vec3::right, Vec3::forward},
        {{90, 90, 90}, Vec3::right, Vec3::right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("euler " + str(c.euler) + " on " + str(c.in));
        expectVec(Rotations::rotate(Rotations::euler(c.euler), c.in), c.out);
    }
}

TEST(Rotations, EulerEqualsStepByStepZThenXThenY) {
    // The x angles 200 and 90 lie outside or on the edge of the range that eulerAngles reports.
    // Composing has to work there too, without reducing the angles first.
    const std::vector<Vector3> angles = {{30, 45, 60}, {-20, 170, 95}, {200, 10, -45}, {90, 33, 12}};
    const Vector3 v = Vectors::normalized({0.3f, -0.5f, 0.8f});
    for (const Vector3& e : angles) {
        SCOPED_TRACE("euler " + str(e));
        // The axes stay fixed in the world while the vector is turned, so the order of these three
        // calls is the definition that euler is held to. Swapping two of them changes the expected
        // vector.
        Vector3 stepwise = Rotations::rotate(Rotations::angleAxis(e.z, Vec3::forward), v);
        stepwise = Rotations::rotate(Rotations::angleAxis(e.x, Vec3::right), stepwise);
        stepwise = Rotations::rotate(Rotations::angleAxis(e.y, Vec3::up), stepwise);
        expectVec(Rotations::rotate(Rotations::euler(e), v), stepwise);
    }
}

TEST(Rotations, EulerAnglesKnownValues) {
    struct Case {
        Vector3 in, out;
    };
    // The result is one chosen form of the rotation, not the input. Each angle is wrapped into a
    // single turn, so -30 gives 330 and 450 gives 90. An x past the pole is folded back: 120
    // becomes 180 - 120 = 60, with y and z each turned by 180 to keep the same rotation.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},        {{30, 45, 60}, {30, 45, 60}},   {{-30, -45, -60}, {330, 315, 300}},
        {{0, 360, 0}, {0, 0, 0}},      {{0, 450, 0}, {0, 90, 0}},      {{0, 0, -90}, {0, 0, 270}},
        {{120, 0, 0}, {60, 180, 180}}, {{-10, 200, 5}, {350, 200, 5}}, {{0, 180, 0}, {0, 180, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("euler " + str(c.in));
        const Vector3 e = Rotations::eulerAngles(Rotations::euler(c.in));
        // Angles near 0 may come back as 359.99...; compare by the shortest difference.
        EXPECT_NEAR(Mathf::deltaAngle(e.x, c.out.x), 0, kAngleTol) << str(e);
        EXPECT_NEAR(Mathf::deltaAngle(e.y, c.out.y), 0, kAngleTol) << str(e);
        EXPECT_NEAR(Mathf::deltaAngle(e.z, c.out.z), 0, kAngleTol) << str(e);
    }
}

TEST(Rotations, EulerAnglesRoundTripIncludingGimbalLock) {
    // The x values step across both poles, 90 and 270, by a hundredth of a degree. There the y and
    // z axes nearly coincide and the two angles can hardly be told apart.
    const std::vector<float> xs = {0, 15, 89.99f, 90, 90.01f, 135, 180, 269.99f, 270, 330};
    const std::vector<float> ys = {0, 45, 179, 300};
    const std::vector<float> zs = {0, 30, 90, 250};
    for (float x : xs)
        for (float y : ys)
            for (float z : zs) {
                SCOPED_TRACE("euler " + str({x, y, z}));
                const Quaternion q = Rotations::euler(x, y, z);
                const Vector3 e = Rotations::eulerAngles(q);
                // The range is half open. A tiny negative angle is the hard case: -1e-6 + 360
                // rounds to exactly 360 in float, which must not come out.
                for (float a : {e.x, e.y, e.z}) {
                    EXPECT_GE(a, 0.0f);
                    EXPECT_LT(a, 360.0f);
                }
                // The rotations are compared, not the angles, since near a pole many pairs of y
                // and z describe the same turn.
                EXPECT_LT(Rotations::angle(q, Rotations::euler(e)), kAngleTol) << str(e);
            }
}

// Asking for some of the angles must be a pure saving: an angle that was asked for equals the one
// from the full call exactly, without a tolerance, and one that was not asked for is 0. A shortcut
// that computes an angle by a different formula would fail here.
TEST(Rotations, TiltAndEulerAnglesAskedOneByOneAreTheFullOnesToTheLastBit) {
    for (float x : {0.0f, 0.3f, 0.573f, 10.0f, 89.99f, 90.0f, 90.01f, 200.0f, 359.5f})
        for (float y : {0.0f, 37.0f, 200.0f})
            for (float z : {0.0f, 0.997f, 1.0f, 1.5f, 90.0f, 180.0f, 358.999f}) {
                const Quaternion q = Rotations::euler(x, y, z);
                const Vector3 full = Rotations::tiltAngles(q);
                // The first flag asks for x and the second for z. The y component is 0 in both
                // partial results.
                const Vector3 trim = Rotations::tiltAngles(q, true, false);
                const Vector3 heel = Rotations::tiltAngles(q, false, true);
                EXPECT_TRUE(Rotations::tiltAngles(q, true, true) == full) << str({x, y, z});
                EXPECT_TRUE(trim.x == full.x && trim.y == 0.0f && trim.z == 0.0f) << str({x, y, z});
                EXPECT_TRUE(heel.z == full.z && heel.x == 0.0f && heel.y == 0.0f) << str({x, y, z});
                const Vector3 all = Rotations::eulerAngles(q);
                EXPECT_TRUE(Rotations::eulerAngles(q, true, true, true) == all) << str({x, y, z});
                // The three low bits of `asked` select x, y and z, so the loop covers every
                // combination. For example, 5 asks for x and z and expects y to be 0, and 0
                // expects the zero vector.
                for (int asked = 0; asked < 8; ++asked) {
                    const bool ax = asked & 1, ay = asked & 2, az = asked & 4;
                    const Vector3 some = Rotations::eulerAngles(q, ax, ay, az);
                    EXPECT_TRUE(some == Vector3(ax ? all.x : 0.0f, ay ? all.y : 0.0f, az ? all.z : 0.0f))
                        << str({x, y, z}) << " asked " << asked;
                }
            }
}

TEST(Rotations, GimbalLockPutsTheTurnIntoY) {
    // With x at 90, the y and z turns act about the same axis in opposite senses, so only their
    // difference is left: 30 - 40 = -10, reported as 350. The convention gives all of it to y and
    // leaves z at 0.
    const Vector3 e = Rotations::eulerAngles(Rotations::euler(90, 30, 40));
    EXPECT_NEAR(e.x, 90, kAngleTol);
    EXPECT_NEAR(e.z, 0, kAngleTol);
    EXPECT_NEAR(e.y, 350, kAngleTol); // y − z when x = 90
}

// ---- rotations -------------------------------------------------------------------------------

TEST(Rotations, LookRotation) {
    struct Case {
        Vector3 forward, up;
    };
    // The rows include forwards that are not of unit length, ups that are not perpendicular, ups
    // parallel to forward, and a zero up. For forward (0, 1, 1) with up (0, 0, -1), removing the
    // forward part leaves (0, 0.5, -0.5), so the local up is about (0, 0.707, -0.707).
    const std::vector<Case> cases = {
        {{0, 0, 1}, Vec3::up},   {{1, 0, 0}, Vec3::up},    {{0, 0, -3}, Vec3::up},  {{1, 1, 0}, Vec3::up},
        {{-2, -1, 4}, Vec3::up}, {{0, 0, 1}, Vec3::right}, {{0, 1, 1}, {0, 0, -1}}, {{0, 1, 0}, Vec3::up},
        {{0, -5, 0}, Vec3::up},  {{1, 0, 0}, Vec3::zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("forward " + str(c.forward) + " up " + str(c.up));
        const Quaternion q = Rotations::lookRotation(c.forward, c.up);
        ASSERT_TRUE(finite(q));
        const Vector3 f = Vectors::normalized(c.forward);
        expectVec(Rotations::rotate(q, Vec3::forward), f);
        const Vector3 localUp = Rotations::rotate(q, Vec3::up);
        // The local up is the given up with its forward part removed, when that leaves anything.
        const Vector3 expectedUp = Vectors::normalized(Vectors::projectOnPlane(c.up, f));
        // A parallel or zero up leaves nothing to normalise, and normalized then gives the zero
        // vector. The roll is free in that case, so only the right angle between up and forward is
        // checked.
        if (Vectors::magnitude(expectedUp) > 0) expectVec(localUp, expectedUp);
        EXPECT_NEAR(glm::dot(localUp, f), 0, kTol);
    }
}

TEST(Rotations, LookRotationKnownRotations) {
    EXPECT_LT(Rotations::angle(Rotations::lookRotation(Vec3::forward), Rotations::identity()), kAngleTol);
    EXPECT_LT(Rotations::angle(Rotations::lookRotation(Vec3::right), Rotations::euler(0, 90, 0)), kAngleTol);
    EXPECT_LT(
        Rotations::angle(Rotations::lookRotation(Vec3::down, Vec3::forward), Rotations::euler(90, 0, 0)),
        kAngleTol);
    EXPECT_LT(
        Rotations::angle(Rotations::lookRotation(Vec3::forward, Vec3::left), Rotations::euler(0, 0, 90)),
        kAngleTol);
    // A zero forward names no direction, and the answer is the identity exactly, not just nearly.
    EXPECT_EQ(Rotations::lookRotation(Vec3::zero), Rotations::identity());
}

TEST(Rotations, AngleBetweenRotations) {
    struct Case {
        Quaternion a, b;
        float degrees;
    };
    const Quaternion q = Rotations::euler(10, 20, 30);
    // The angle is that of the shortest turn, from 0 to 180, so 270 counts as 90. The 0.05 degree
    // row rules out a plain acos of the float dot product: the cosine of the half angle is 1 -
    // 9.5e-8, and the floats on either side of it give about 0.040 and 0.056 degrees, both outside
    // the tolerance.
    const std::vector<Case> cases = {
        {Rotations::identity(), Rotations::identity(), 0},
        {Rotations::identity(), Rotations::euler(0, 90, 0), 90},
        {Rotations::identity(), Rotations::euler(0, 270, 0), 90},
        {Rotations::identity(), Rotations::euler(0, 180, 0), 180},
        {q, -q, 0}, // the same rotation
        {q, q * Rotations::angleAxis(0.05f, Vec3::right), 0.05f},
        {Rotations::euler(0, 0, 30), Rotations::euler(0, 0, -30), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(Rotations::angle(c.a, c.b), c.degrees, 1e-3f);
    }
}

TEST(Rotations, FromToRotationMapsFromOntoTo) {
    // Lengths must not matter, and neither must opposite directions, where the cross product is
    // zero and gives no axis. Any perpendicular axis will do for those, since only the image of
    // `from` is checked.
    const std::vector<std::pair<Vector3, Vector3>> cases = {
        {Vec3::forward, Vec3::right}, {Vec3::up, {1, 1, 1}},     {Vec3::forward, Vec3::back},
        {Vec3::up, Vec3::down},       {{2, 0, 0}, {0, 0.5f, 0}}, {{1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(str(from) + " -> " + str(to));
        const Quaternion q = Rotations::fromToRotation(from, to);
        ASSERT_TRUE(finite(q));
        expectVec(Rotations::rotate(q, Vectors::normalized(from)), Vectors::normalized(to));
    }
    EXPECT_EQ(Rotations::fromToRotation(Vec3::zero, Vec3::up), Rotations::identity());
}

TEST(Rotations, InterpolationClampsAndTakesTheShortWay) {
    const Quaternion a = Rotations::identity();
    const Quaternion b = Rotations::euler(0, 90, 0);
    // The short way to 270 is -90, so halfway is -45 and not 135.
    const Quaternion far = Rotations::euler(0, 270, 0);
    // Taking both addresses in one list needs the two functions to have the same signature and no
    // overloads. At one half, lerp and slerp agree by symmetry. At a quarter of a 160 degree turn
    // they don't: normalised linear blending gives about 34.5 degrees instead of 40, so the
    // constant rate is checked for slerp alone.
    for (auto interpolate : {&Rotations::slerp, &Rotations::lerp}) {
        EXPECT_LT(Rotations::angle(interpolate(a, b, 0.5f), Rotations::euler(0, 45, 0)), kAngleTol);
        EXPECT_LT(Rotations::angle(interpolate(a, far, 0.5f), Rotations::euler(0, -45, 0)), kAngleTol);
        EXPECT_LT(Rotations::angle(interpolate(a, b, 2.0f), b), kAngleTol);
        EXPECT_LT(Rotations::angle(interpolate(a, b, -1.0f), a), kAngleTol);
    }
    // Spherical interpolation turns at a constant rate.
    EXPECT_NEAR(Rotations::angle(a, Rotations::slerp(a, Rotations::euler(0, 160, 0), 0.25f)), 40, kAngleTol);
}

TEST(Rotations, RotateTowardsStepsAtMostTheDelta) {
    // The two are 90 degrees apart: a step of 30 gives 40, and a step of 200 stops at the target.
    // Equal rotations leave an angle of 0, by which the step must not be divided.
    const Quaternion from = Rotations::euler(0, 10, 0);
    const Quaternion to = Rotations::euler(0, 100, 0);
    EXPECT_LT(Rotations::angle(Rotations::rotateTowards(from, to, 30), Rotations::euler(0, 40, 0)),
              kAngleTol);
    EXPECT_LT(Rotations::angle(Rotations::rotateTowards(from, to, 200), to), kAngleTol);
    EXPECT_LT(Rotations::angle(Rotations::rotateTowards(to, to, 5), to), kAngleTol);
}

TEST(Rotations, InverseUndoesTheRotation) {
    const Quaternion q = Rotations::euler(30, 45, 60);
    // The vector is not of unit length, so the round trip also shows that rotating keeps the
    // length.
    const Vector3 v(1, 2, 3);
    expectVec(Rotations::rotate(Rotations::inverse(q), Rotations::rotate(q, v)), v);
}

// ---- scalars ---------------------------------------------------------------------------------

TEST(Mathf, SignLerpAndClamp) {
    // Zero of either sign counts as positive, so the result is 1 or -1 and not 0. There is no dead
    // zone either: -1e-20 already gives -1.
    EXPECT_EQ(Mathf::sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::sign(3.5f), 1.0f);
    EXPECT_EQ(Mathf::sign(-1e-20f), -1.0f);
    EXPECT_EQ(Mathf::lerp(10, 20, 0.25f), 12.5f);
    EXPECT_EQ(Mathf::lerp(10, 20, 1.5f), 20.0f);
    EXPECT_EQ(Mathf::lerp(10, 20, -1.0f), 10.0f);
    EXPECT_EQ(Mathf::lerpUnclamped(10, 20, 1.5f), 25.0f);
    EXPECT_EQ(Mathf::clamp01(1.2f), 1.0f);
    EXPECT_EQ(Mathf::clamp01(-0.2f), 0.0f);
    EXPECT_EQ(Mathf::clamp(7, 0, 5), 5);
    EXPECT_EQ(Mathf::clamp(-2.0f, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(Mathf::inverseLerp(10, 20, 12.5f), 0.25f);
    EXPECT_EQ(Mathf::inverseLerp(10, 20, 30), 1.0f);
    // Equal ends would divide 0 by 0, and the agreed answer is 0.
    EXPECT_EQ(Mathf::inverseLerp(5, 5, 5), 0.0f);
}

TEST(Mathf, RoundHalvesToEven) {
    // A half goes to the even neighbour: 2.5 to 2, 3.5 to 4. Two rows catch rounding done as
    // floor(x + 0.5): 0.49999997 + 0.5 rounds up to 1 in float, and 8388609 + 0.5 rounds to
    // 8388610, because floats of that size are 1 apart.
    const std::vector<std::pair<float, float>> cases = {
        {0.5f, 0},          {1.5f, 2},        {2.5f, 2},       {3.5f, 4},       {-0.5f, 0},
        {-1.5f, -2},        {-2.5f, -2},      {2.4f, 2},       {2.6f, 3},       {-2.6f, -3},
        {8388609, 8388609}, {0.49999997f, 0}, {1234.5f, 1234}, {1235.5f, 1236},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(Mathf::round(in), out) << in;
        EXPECT_EQ(Mathf::roundToInt(in), int(out)) << in;
    }
    // Negative input tells floor from a plain cast, which would cut -1.5 to -1.
    EXPECT_EQ(Mathf::floorToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::ceilToInt(-1.5f), -1);
}

TEST(Mathf, AnglesTakeTheShortWay) {
    struct Case {
        float a, b, delta;
    };
    // The difference lies above -180 and up to 180, with exactly half a turn counted as positive.
    // From 10 to 350 is -20, through 0, and 540 is first reduced to 180.
    const std::vector<Case> cases = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 540, 180},
        {-30, 30, 60},  {720, 45, 45}, {90, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " -> " + std::to_string(c.b));
        EXPECT_NEAR(Mathf::deltaAngle(c.a, c.b), c.delta, kTol);
        // Compared through deltaAngle because the result may be a whole turn away: halfway from 10
        // to 350 may be 0 or 360.
        EXPECT_NEAR(Mathf::deltaAngle(Mathf::lerpAngle(c.a, c.b, 0.5f), c.a + c.delta / 2), 0, kTol);
        EXPECT_NEAR(Mathf::deltaAngle(Mathf::lerpAngle(c.a, c.b, 3.0f), c.b), 0, kTol);
    }
    // The result is not wrapped: 20 lies 30 degrees ahead of 350, so a step of 15 gives 365. When
    // the step covers the distance, the target comes back as it was passed in, 20 and not 380.
    EXPECT_NEAR(Mathf::moveTowardsAngle(350, 20, 15), 365, kTol);
    EXPECT_NEAR(Mathf::moveTowardsAngle(350, 20, 50), 20, kTol);
}

TEST(Mathf, StepsAndCycles) {
    EXPECT_EQ(Mathf::moveTowards(0, 10, 3), 3);
    EXPECT_EQ(Mathf::moveTowards(0, -10, 3), -3);
    EXPECT_EQ(Mathf::moveTowards(9, 10, 3), 10);
    EXPECT_NEAR(Mathf::repeat(7.5f, 3), 1.5f, kTol);
    // repeat stays within the range from 0 to the length, even below zero, where fmod would give
    // -1.
    EXPECT_NEAR(Mathf::repeat(-1, 3), 2, kTol);
    // The value climbs to 3 and comes back down, with a period of 6: 4 gives 2, and 7 is 1 into
    // the next cycle.
    EXPECT_NEAR(Mathf::pingPong(4, 3), 2, kTol);
    EXPECT_NEAR(Mathf::pingPong(7, 3), 1, kTol);
    EXPECT_EQ(Mathf::smoothStep(0, 10, 0.5f), 5);
    // The curve is 3t² - 2t³: for t = 0.25 that is 0.1875 - 0.03125 = 0.15625, times 10.
    EXPECT_NEAR(Mathf::smoothStep(0, 10, 0.25f), 1.5625f, kTol);
    EXPECT_EQ(Mathf::smoothStep(0, 10, 2), 10);
    EXPECT_TRUE(Mathf::approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::approximately(0.0f, 0.0f));
}

TEST(Mathf, SmoothDampReachesTheTargetWithoutOvershoot) {
    // `velocity` is passed by reference and carries the motion from one call to the next, so each
    // smoothed value needs its own, starting at 0.
    float value = 0, velocity = 0, previous = 0;
    // 300 steps of 0.02 make 6 time units, twenty times the smoothing time of 0.3, which is ample
    // to arrive.
    for (int i = 0; i < 300; ++i) {
        value = Mathf::smoothDamp(value, 10, velocity, 0.3f, 0.02f);
        ASSERT_LE(value, 10.0f);
        ASSERT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(value, 10, 1e-3f);
    // The speed limit holds the approach back.
    float limited = 0, limitedVelocity = 0;
    // 50 steps of 0.02 at a top speed of 1 cover at most 1 unit. Without the limit the value would
    // be close to 10 by then.
    for (int i = 0; i < 50; ++i)
        limited = Mathf::smoothDamp(limited, 10, limitedVelocity, 0.3f, 0.02f, 1.0f);
    EXPECT_LT(limited, 1.0f + kTol);
}

// ---- vectors ---------------------------------------------------------------------------------

TEST(Vectors, AngleBetweenVectors) {
    struct Case {
        Vector3 a, b;
        float degrees;
    };
    // A zero vector has no direction, and its angle to anything is 0, not NaN.
    const std::vector<Case> cases = {
        {Vec3::right, Vec3::up, 90},
        {Vec3::right, Vec3::left, 180},
        {Vec3::right, {3, 0, 0}, 0},
        {Vec3::zero, Vec3::up, 0},
        {Vec3::up, {0, 1e-7f, 0}, 0},
        {{1, 1, 0}, Vec3::right, 45},
        {Vec3::right, {1, 0.001f, 0}, 0.0572958f}, // where acos of the dot product loses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.a) + " " + str(c.b));
        EXPECT_NEAR(Vectors::angle(c.a, c.b), c.degrees, 1e-4f);
    }
    // The sign depends on the axis: forward to right is positive about up, and turning the axis
    // over flips it.
    EXPECT_NEAR(Vectors::signedAngle(Vec3::forward, Vec3::right, Vec3::up), 90, kTol);
    EXPECT_NEAR(Vectors::signedAngle(Vec3::forward, Vec3::left, Vec3::up), -90, kTol);
    EXPECT_NEAR(Vectors::signedAngle(Vec3::forward, Vec3::right, Vec3::down), -90, kTol);
}

TEST(Vectors, LengthsAndProjections) {
    // Zero stays zero without a division. The lookRotation test relies on this to recognise an up
    // that leaves nothing.
    EXPECT_EQ(Vectors::normalized(Vec3::zero), Vec3::zero);
    expectVec(Vectors::normalized({3, 0, 4}), {0.6f, 0, 0.8f});
    EXPECT_EQ(Vectors::magnitude({3, 0, 4}), 5);
    EXPECT_EQ(Vectors::distance({1, 1, 1}, {1, 4, 5}), 5);
    expectVec(Vectors::lerp({0, 0, 0}, {10, 0, 0}, 2), {10, 0, 0});
    expectVec(Vectors::moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    expectVec(Vectors::moveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    // The length of the second vector must cancel out: the dot product 6 over the squared length
    // 4, times (0, 2, 0), gives (0, 3, 0). projectOnPlane returns what remains.
    expectVec(Vectors::project({2, 3, 4}, {0, 2, 0}), {0, 3, 0});
    expectVec(Vectors::projectOnPlane({2, 3, 4}, {0, 2, 0}), {2, 0, 4});
    expectVec(Vectors::project({2, 3, 4}, Vec3::zero), Vec3::zero);
    expectVec(Vectors::clampMagnitude({3, 0, 4}, 2.5f), {1.5f, 0, 2});
    expectVec(Vectors::clampMagnitude({3, 0, 4}, 10), {3, 0, 4});
    expectVec(Vectors::scale({1, 2, 3}, {2, 3, 4}), {2, 6, 12});
}

TEST(Vectors, SlerpInterpolatesDirectionAndLength) {
    // Direction and length are blended separately: 45 degrees round, and halfway between lengths 1
    // and 3.
    const Vector3 mid = Vectors::slerp({1, 0, 0}, {0, 0, 3}, 0.5f);
    EXPECT_NEAR(Vectors::magnitude(mid), 2, kTol);
    EXPECT_NEAR(Vectors::angle(mid, Vec3::right), 45, 1e-3f);
    expectVec(Vectors::slerp({1, 0, 0}, {0, 0, 3}, 5), {0, 0, 3});
    // Opposite vectors define no plane to turn in, so any perpendicular direction passes. A linear
    // blend would collapse to zero here.
    const Vector3 opposite = Vectors::slerp(Vec3::right, Vec3::left, 0.5f);
    EXPECT_NEAR(Vectors::magnitude(opposite), 1, kTol);
    EXPECT_NEAR(Vectors::angle(opposite, Vec3::right), 90, 1e-3f);
}

TEST(Vectors, RotateTowardsLimitsTurnAndLength) {
    // The turn limit is in radians here, while Rotations::rotateTowards takes degrees. The last
    // argument limits the change of length: from 1 towards 3 by 0.5 gives 1.5.
    const Vector3 r = Vectors::rotateTowards(Vec3::forward, {3, 0, 0}, Mathf::PI / 4, 0.5f);
    EXPECT_NEAR(Vectors::angle(r, Vec3::forward), 45, 1e-3f);
    EXPECT_NEAR(Vectors::angle(r, Vec3::right), 45, 1e-3f);
    EXPECT_NEAR(Vectors::magnitude(r), 1.5f, kTol);
    expectVec(Vectors::rotateTowards(Vec3::forward, {3, 0, 0}, 10, 10), {3, 0, 0});
    const Vector3 away = Vectors::rotateTowards(Vec3::forward, Vec3::back, Mathf::PI / 2, 0);
    EXPECT_NEAR(Vectors::angle(away, Vec3::forward), 90, 1e-3f);
    // A zero start has no direction to turn from, so the result takes the target's direction and
    // only the length is limited.
    expectVec(Vectors::rotateTowards(Vec3::zero, {0, 4, 0}, 1, 1), {0, 1, 0});
}

// Seeded runs depend on the last bits of every rotation: the shortcut for a rotation already of
// unit length must give what normalising gives, bit for bit, whatever comes in.
TEST(Rotations, NormalizedIsNormalizeToTheLastBit) {
    // The fixed seed gives the same inputs on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. Dividing by 2^24 gives 0 up to but not including
        // 1, which is then spread over -2 to 2.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 4.0f - 2.0f;
    };
    auto sameBits = [](const Quaternion& a, const Quaternion& b) {
        // Bytes are compared because == would treat 0 and -0 as equal and a NaN as different from
        // itself.
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    std::vector<Quaternion> cases = {Quaternion(1, 0, 0, 0), Quaternion(-1, 0, 0, 0), Quaternion(0, 0, 0, 0),
                                     Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Quaternion(1, -0.0f, 0, -0.0f)};
    for (int i = 0; i < 20000; ++i) {
        const Quaternion raw(next(), next(), next(), next());
        cases.push_back(raw);
        cases.push_back(glm::normalize(raw));                 // once normalised: often of length 1 exactly
        cases.push_back(glm::normalize(glm::normalize(raw))); // twice
    }
    for (const Quaternion& q : cases)
        EXPECT_TRUE(sameBits(Rotations::normalized(q), glm::normalize(q)))
            << q.w << " " << q.x << " " << q.y << " " << q.z;
}

} // namespace
} // namespace iw
