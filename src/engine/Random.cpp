// The engine's one random source: a Mersenne twister shared by the whole process (main thread only).
// Every draw is built from the raw 32-bit outputs, never from std::*_distribution, so a seed gives
// the same sequence whatever the standard library.
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/random.h"

namespace iw {

namespace {

/// 24 random bits fill a float's mantissa, so every draw / (2^24 − 1) is exact and 1 is reachable.
constexpr int kFloatBits = 24;
constexpr float kFloatDrawMax = float((1u << kFloatBits) - 1);
constexpr std::uint64_t kDrawSpan = std::uint64_t(1) << 32;
constexpr float kTwoPi = 2.0f * Mathf::PI;
/// Points this close to the centre are redrawn before being pushed out to the sphere.
constexpr float kMinSphereRadiusSq = 1e-8f;

std::mt19937& source() {
    static std::mt19937 engine;
    return engine;
}

float uniformSigned() { return Random::range(-1.0f, 1.0f); }

} // namespace

void Random::initState(std::uint32_t seed) { source().seed(seed); }

float Random::value() { return float(source()() >> (32 - kFloatBits)) / kFloatDrawMax; }

float Random::range(float min, float max) {
    const float v = min + (max - min) * value();
    // Rounding of the product must not step outside the ends.
    const float lo = std::fmin(min, max);
    const float hi = std::fmax(min, max);
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = std::uint64_t(std::int64_t(max) - std::int64_t(min));
    // Reject the top draws that would make some results more likely than others.
    const std::uint64_t limit = kDrawSpan - kDrawSpan % span;
    std::uint64_t draw = source()();
    while (draw >= limit)
        draw = source()();
    return int(std::int64_t(min) + std::int64_t(draw % span));
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        // Separate statements: the compiler may evaluate one call's arguments in any order.
        const float x = uniformSigned();
        const float y = uniformSigned();
        const float z = uniformSigned();
        const Vector3 p(x, y, z);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        const Vector3 p = insideUnitSphere();
        const float sq = glm::dot(p, p);
        if (sq > kMinSphereRadiusSq) return p / std::sqrt(sq);
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const float x = uniformSigned();
        const float y = uniformSigned();
        const Vector2 p(x, y);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Quaternion Random::rotation() {
    // Uniform over all rotations (Shoemake's subgroup method).
    const float u1 = value();
    const float a = kTwoPi * value();
    const float b = kTwoPi * value();
    const float s1 = std::sqrt(1.0f - u1);
    const float s2 = std::sqrt(u1);
    return glm::normalize(Quaternion(s2 * std::cos(b), s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b)));
}

} // namespace iw
