#pragma once
// The math vocabulary of the game: glm's vectors, quaternions and matrices, with the conventions
// of the world: y up, left-handed (x right, z forward), metres, Euler angles in degrees in [0, 360)
// applied z, then x, then y. +90° about y turns forward into right; +90° about x turns forward into
// down; right = cross(up, forward).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace iw {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

/// An RGBA colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

namespace Vec3 {
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
} // namespace Vec3

/// Scalar helpers with the engine's meanings.
class Mathf {
public:
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = 1.17549435e-38f;

    // The smallest helpers are defined here: scripts call them many times a frame, from every library.
    static float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
    /// Interpolation with the factor clamped to [0, 1].
    static float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
    static float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Interpolates angles in degrees along the shorter way round.
    static float lerpAngle(float a, float b, float t);
    static float inverseLerp(float a, float b, float v);
    /// The shortest difference b − a between two angles in degrees, in [−180, 180].
    static float deltaAngle(float a, float b);
    static float moveTowards(float current, float target, float maxDelta);
    static float moveTowardsAngle(float current, float target, float maxDelta);
    /// +1 for zero and positive values, −1 for negative ones.
    static float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
    static float repeat(float t, float length);
    static float pingPong(float t, float length);
    static bool approximately(float a, float b);
    /// Rounds halves to even (2.5 → 2, 3.5 → 4).
    static float round(float v);
    static int roundToInt(float v);
    static int floorToInt(float v);
    static int ceilToInt(float v);
    static float smoothStep(float from, float to, float t);
    static float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed = 1e30f);
};

/// Vector helpers.
class Vectors {
public:
    /// The angle between two vectors in degrees, in [0, 180]; 0 when either is (nearly) zero.
    static float angle(const Vector3& a, const Vector3& b);
    /// The signed angle from a to b about axis, in [−180, 180].
    static float signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    static Vector3 normalized(const Vector3& v); // zero stays zero
    static float magnitude(const Vector3& v) { return glm::length(v); }
    static float distance(const Vector3& a, const Vector3& b) { return glm::length(b - a); }
    static Vector3 lerp(const Vector3& a, const Vector3& b, float t) { // t clamped to [0, 1]
        return a + (b - a) * Mathf::clamp01(t);
    }
    static Vector3 slerp(const Vector3& a, const Vector3& b, float t);
    static Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
    /// Rotates current towards target by at most maxRadiansDelta and changes its length by at most maxMagnitudeDelta.
    static Vector3 rotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta);
    static Vector3 project(const Vector3& v, const Vector3& onNormal);
    static Vector3 projectOnPlane(const Vector3& v, const Vector3& planeNormal);
    static Vector3 clampMagnitude(const Vector3& v, float maxLength);
    static Vector3 scale(const Vector3& a, const Vector3& b);
};

/// Rotation helpers in the world's conventions.
class Rotations {
public:
    static Quaternion identity() { return Quaternion(1, 0, 0, 0); }
    /// Euler angles in degrees applied z, then x, then y.
    static Quaternion euler(float x, float y, float z);
    static Quaternion euler(const Vector3& degrees);
    /// Euler angles in degrees, each normalised to [0, 360).
    static Vector3 eulerAngles(const Quaternion& q);
    /// The x and z of eulerAngles(q), with y left at 0: for the many callers, every physics step,
    /// that only need how far a hull is pitched and heeled.
    static Vector3 tiltAngles(const Quaternion& q);
    /// The same with only the asked angles worked out (the others left at 0): each one is to the
    /// last bit what tiltAngles gives.
    static Vector3 tiltAngles(const Quaternion& q, bool trim, bool heel);
    /// The asked angles of eulerAngles(q), the others left at 0: each one is to the last bit what
    /// eulerAngles gives (a turret that turns needs only its yaw, a barrel only its pitch).
    static Vector3 eulerAngles(const Quaternion& q, bool x, bool y, bool z);
    static Quaternion angleAxis(float degrees, const Vector3& axis);
    /// The rotation whose forward is `forward` and whose up is as close to `up` as possible;
    /// identity for a zero forward.
    static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
    static Quaternion fromToRotation(const Vector3& from, const Vector3& to);
    /// The angle between two rotations in degrees, in [0, 180].
    static float angle(const Quaternion& a, const Quaternion& b);
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t); // t clamped
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped, normalised
    static Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    static Quaternion inverse(const Quaternion& q);
    static Vector3 rotate(const Quaternion& q, const Vector3& v);
    /// glm::normalize(q) to the last bit, without its square root and division when q's squared
    /// length is exactly 1 (then normalize gives back q itself): most rotations are normalised
    /// more than once on their way into a transform.
    static Quaternion normalized(const Quaternion& q) {
        return glm::dot(q, q) == 1.0f ? q : glm::normalize(q);
    }
};

} // namespace iw
