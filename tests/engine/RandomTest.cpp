// The engine random source: seeded runs repeat, ranges keep their ends, points stay in their shapes.
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/random.h"

namespace iw {
namespace {

// With this many draws a value missing from a range of five has no realistic chance, and the
// averages settle close to their expected values.
constexpr int kDraws = 20000;

/// A mix of every kind of draw, to compare runs.
std::vector<float> sequence(std::uint32_t seed) {
    // Reseeding makes the result depend on the seed alone. Without it, two calls with the same
    // seed would carry on one stream and differ.
    Random::initState(seed);
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::value());
        out.push_back(Random::range(-5.0f, 5.0f));
        out.push_back(float(Random::range(0, 1000)));
        const Vector3 p = Random::insideUnitSphere();
        out.insert(out.end(), {p.x, p.y, p.z});
        const Vector2 c = Random::insideUnitCircle();
        out.insert(out.end(), {c.x, c.y});
    }
    return out;
}

TEST(Random, SameSeedSameSequence) {
    EXPECT_EQ(sequence(7), sequence(7));
    EXPECT_NE(sequence(7), sequence(8));
}

TEST(Random, IntegerRangeExcludesTheUpperEnd) {
    struct Case {
        int min, max;
    };
    Random::initState(1);
    for (const Case c : {Case{0, 4}, Case{-3, 2}, Case{10, 11}}) {
        std::set<int> seen;
        for (int i = 0; i < kDraws; ++i) {
            const int v = Random::range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(int(seen.size()), c.max - c.min) << "every value in [min, max) comes up";
    }
    // An integer range with no room, equal or reversed, gives back its first argument: (5, 3)
    // yields 5.
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, 3), 5);
    for (int i = 0; i < 1000; ++i) {
        // The span here is 4294967295, more than an int holds, so a width taken as max - min in
        // int would overflow.
        const int v = Random::range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, FloatRangesStayWithinBothEnds) {
    Random::initState(2);
    // Started at the wrong ends, so that draws between 0 and 1 pull them apart.
    float lowest = 1, highest = 0;
    for (int i = 0; i < kDraws; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float r = Random::range(-0.3f, 0.7f);
        ASSERT_GE(r, -0.3f);
        ASSERT_LE(r, 0.7f);
        // Float bounds may come reversed and the result still lies between them, unlike the
        // integer form, which returns its first argument.
        const float reversed = Random::range(3.0f, 1.0f);
        ASSERT_GE(reversed, 1.0f);
        ASSERT_LE(reversed, 3.0f);
    }
    // The chance that 20000 even draws all miss the lowest thousandth is about e^-20, so a failure
    // points at the spread.
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    EXPECT_EQ(Random::range(2.5f, 2.5f), 2.5f);
}

TEST(Random, PointsFillTheirShapes) {
    Random::initState(3);
    Vector3 insideSum(0), onSum(0);
    float insideRadiusSq = 0;
    for (int i = 0; i < kDraws; ++i) {
        const Vector3 inside = Random::insideUnitSphere();
        ASSERT_LE(glm::dot(inside, inside), 1.0f);
        insideSum += inside;
        insideRadiusSq += glm::dot(inside, inside);
        const Vector3 on = Random::onUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        onSum += on;
        const Vector2 circle = Random::insideUnitCircle();
        ASSERT_LE(glm::dot(circle, circle), 1.0f);
        ASSERT_NEAR(glm::length(Random::rotation()), 1.0f, 1e-5f);
    }
    // Uniform in the ball: centred, with a mean squared radius of 3/5.
    EXPECT_LT(glm::length(insideSum / float(kDraws)), 0.02f);
    EXPECT_LT(glm::length(onSum / float(kDraws)), 0.03f);
    // This catches crowding at the centre: a radius drawn evenly from 0 to 1 would average 1/3
    // instead.
    EXPECT_NEAR(insideRadiusSq / kDraws, 0.6f, 0.01f);
}

} // namespace
} // namespace iw
