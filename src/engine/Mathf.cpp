// Scalar, vector and rotation helpers in the world's conventions (y up, left-handed, degrees).
//
// glm's quaternion arithmetic on the raw components already has the engine's meaning: a rotation
// of +θ about an axis built with glm::angleAxis turns forward (0, 0, 1) into right (1, 0, 0) about y,
// forward into down (0, −1, 0) about x and right into up (0, 1, 0) about z. So nothing here flips
// signs; the conventions live in the Euler order (z, then x, then y) and in lookRotation's basis.
#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace iw {

namespace {

constexpr float kFullTurn = 360.0f;
constexpr float kHalfTurn = 180.0f;
constexpr double kRad2DegD = 57.295779513082320876798;
/// Vectors shorter than this count as zero: they have no direction.
constexpr float kNearlyZeroLength = 1e-5f;
/// Relative tolerance of Mathf::approximately.
constexpr float kApproximateRelative = 1e-6f;
/// Below this cosine of the x angle the Euler decomposition is in gimbal lock (computed in double).
constexpr double kGimbalCos = 1e-6;
/// Above this |cos| two rotations are interpolated linearly rather than spherically.
constexpr float kSlerpLinearCos = 0.9995f;
/// Coefficients of the series approximation of exp(−x) in the critically damped spring.
constexpr float kDampA = 0.48f;
constexpr float kDampB = 0.235f;
constexpr float kMinSmoothTime = 0.0001f;

/// Any unit vector perpendicular to v (v must be non-zero).
Vector3 anyPerpendicular(const Vector3& v) {
    const Vector3 n = glm::normalize(v);
    const Vector3 helper = std::fabs(n.x) < 0.9f ? Vec3::right : Vec3::up;
    return glm::normalize(glm::cross(helper, n));
}

bool isNearlyZero(const Vector3& v) { return glm::length(v) < kNearlyZeroLength; }

float normalizeDegrees(double degrees) {
    // Within one turn fmod is the angle itself, exactly (an atan2 in degrees always is).
    double d = std::fabs(degrees) < double(kFullTurn) ? degrees : std::fmod(degrees, double(kFullTurn));
    if (d < 0) d += kFullTurn;
    float f = float(d);
    return f >= kFullTurn ? 0.0f : f; // rounding to float may land exactly on 360
}

/// Slerp along the shorter arc with an unclamped factor (used by rotateTowards).
Quaternion slerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion to = b;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0) {
        to = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > kSlerpLinearCos) return glm::normalize(a + (to - a) * t);
    const float theta = std::acos(std::min(cosTheta, 1.0f));
    const float s = std::sin(theta);
    return glm::normalize(a * (std::sin((1 - t) * theta) / s) + to * (std::sin(t * theta) / s));
}

} // namespace

// ---- Mathf -----------------------------------------------------------------------------------

float Mathf::lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float Mathf::inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }

float Mathf::deltaAngle(float a, float b) {
    float d = repeat(b - a, kFullTurn);
    if (d > kHalfTurn) d -= kFullTurn;
    return d;
}

float Mathf::moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float Mathf::moveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = deltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return moveTowards(current, current + delta, maxDelta);
}

float Mathf::repeat(float t, float length) {
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::pingPong(float t, float length) {
    const float r = repeat(t, length * 2);
    return length - std::fabs(r - length);
}

bool Mathf::approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(kApproximateRelative * scale, Epsilon * 8);
}

float Mathf::round(float v) {
    // Explicit instead of the FPU rounding mode, which another library could have changed.
    const float lower = std::floor(v);
    const float fraction = v - lower; // exact for floats
    if (fraction < 0.5f) return lower;
    if (fraction > 0.5f) return lower + 1;
    return std::fmod(lower, 2.0f) == 0 ? lower : lower + 1;
}

int Mathf::roundToInt(float v) { return int(round(v)); }
int Mathf::floorToInt(float v) { return int(std::floor(v)); }
int Mathf::ceilToInt(float v) { return int(std::ceil(v)); }

float Mathf::smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3 - 2 * t);
    return to * t + from * (1 - t);
}

float Mathf::smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    if (deltaTime <= 0) return current;
    // A critically damped spring, integrated exactly up to a series approximation of the exponential.
    smoothTime = std::max(kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + kDampA * x * x + kDampB * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = clamp(current - target, -maxChange, maxChange);
    const float goal = target;
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the goal.
    if ((goal - current > 0.0f) == (output > goal)) {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

// ---- Vectors ---------------------------------------------------------------------------------

float Vectors::angle(const Vector3& a, const Vector3& b) {
    if (isNearlyZero(a) || isNearlyZero(b)) return 0.0f;
    // atan2 stays accurate near 0° and 180°, where acos of the dot product does not.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * Mathf::Rad2Deg;
}

float Vectors::signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return angle(from, to) * Mathf::sign(glm::dot(axis, glm::cross(from, to)));
}

Vector3 Vectors::normalized(const Vector3& v) {
    const float len = glm::length(v);
    return len < kNearlyZeroLength ? Vec3::zero : v / len;
}

Vector3 Vectors::slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::clamp01(t);
    if (isNearlyZero(a) || isNearlyZero(b)) return lerp(a, b, t);
    const float lenA = glm::length(a);
    const float lenB = glm::length(b);
    const Vector3 dirA = a / lenA;
    const Vector3 dirB = b / lenB;
    const float radians = angle(dirA, dirB) * Mathf::Deg2Rad;
    Vector3 axis = glm::cross(dirA, dirB);
    if (isNearlyZero(axis)) {
        if (glm::dot(dirA, dirB) > 0) return lerp(a, b, t);
        axis = anyPerpendicular(dirA);
    }
    const Vector3 dir = glm::angleAxis(radians * t, glm::normalize(axis)) * dirA;
    return dir * Mathf::lerp(lenA, lenB, t);
}

Vector3 Vectors::moveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDistanceDelta || len == 0.0f) return target;
    return current + d / len * maxDistanceDelta;
}

Vector3 Vectors::rotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    if (isNearlyZero(current) || isNearlyZero(target)) return moveTowards(current, target, maxMagnitudeDelta);
    const float lenC = glm::length(current);
    const float lenT = glm::length(target);
    const Vector3 dirC = current / lenC;
    const Vector3 dirT = target / lenT;
    const float between = angle(dirC, dirT) * Mathf::Deg2Rad;
    // A negative delta turns away, but no further than the opposite direction.
    const float step = std::clamp(maxRadiansDelta, between - Mathf::PI, between);
    Vector3 axis = glm::cross(dirC, dirT);
    if (isNearlyZero(axis)) axis = anyPerpendicular(dirC);
    const Vector3 dir = glm::angleAxis(step, glm::normalize(axis)) * dirC;
    return dir * Mathf::moveTowards(lenC, lenT, maxMagnitudeDelta);
}

Vector3 Vectors::project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = glm::dot(onNormal, onNormal);
    if (sqr < kNearlyZeroLength * kNearlyZeroLength) return Vec3::zero;
    return onNormal * (glm::dot(v, onNormal) / sqr);
}

Vector3 Vectors::projectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    return v - project(v, planeNormal);
}

Vector3 Vectors::clampMagnitude(const Vector3& v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength ? v * (maxLength / len) : v;
}

Vector3 Vectors::scale(const Vector3& a, const Vector3& b) { return a * b; }

// ---- Rotations -------------------------------------------------------------------------------

Quaternion Rotations::euler(float x, float y, float z) {
    // Extrinsic z, then x, then y: the last applied multiplies on the left.
    return angleAxis(y, Vec3::up) * angleAxis(x, Vec3::right) * angleAxis(z, Vec3::forward);
}

Quaternion Rotations::euler(const Vector3& degrees) { return euler(degrees.x, degrees.y, degrees.z); }

namespace {
Vector3 eulerOf(const Quaternion& q, bool withYaw, bool withTrim = true, bool withHeel = true) {
    // In double: near gimbal lock the angles come from small matrix entries.
    const double len =
        std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    if (len == 0.0) return Vec3::zero;
    const double w = q.w / len, x = q.x / len, y = q.y / len, z = q.z / len;
    // Entries of R = Ry(b) Rx(a) Rz(c): r12 = −sin a, r02 = sin b cos a, r22 = cos b cos a,
    // r10 = cos a sin c, r11 = cos a cos c; at cos a = 0 only b − c (or b + c) is defined.
    const double r12 = 2 * (y * z - w * x);
    const double r02 = 2 * (x * z + w * y);
    const double r22 = 1 - 2 * (x * x + y * y);
    const double r10 = 2 * (x * y + w * z);
    const double r11 = 1 - 2 * (x * x + z * z);
    const double cosX = std::sqrt(r10 * r10 + r11 * r11); // entries of a rotation: no overflow to guard
    const double ax = withTrim ? std::atan2(-r12, cosX) : 0.0;
    double by = 0, cz = 0;
    if (cosX > kGimbalCos) {
        if (withYaw) by = std::atan2(r02, r22);
        if (withHeel) cz = std::atan2(r10, r11);
    } else if (withYaw) {
        // Gimbal lock: put the whole turn into y (z = 0); r00 = cos b, r20 = −sin b.
        const double r00 = 1 - 2 * (y * y + z * z);
        const double r20 = 2 * (x * z - w * y);
        by = std::atan2(-r20, r00);
    }
    return {withTrim ? normalizeDegrees(ax * kRad2DegD) : 0.0f, normalizeDegrees(by * kRad2DegD),
            withHeel ? normalizeDegrees(cz * kRad2DegD) : 0.0f};
}
} // namespace

Vector3 Rotations::eulerAngles(const Quaternion& q) { return eulerOf(q, true); }
Vector3 Rotations::tiltAngles(const Quaternion& q) { return eulerOf(q, false); }
Vector3 Rotations::tiltAngles(const Quaternion& q, bool trim, bool heel) { return eulerOf(q, false, trim, heel); }
Vector3 Rotations::eulerAngles(const Quaternion& q, bool x, bool y, bool z) { return eulerOf(q, y, x, z); }

Quaternion Rotations::angleAxis(float degrees, const Vector3& axis) {
    if (isNearlyZero(axis)) return identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, glm::normalize(axis));
}

Quaternion Rotations::lookRotation(const Vector3& forward, const Vector3& up) {
    if (isNearlyZero(forward)) return identity();
    const Vector3 f = glm::normalize(forward);
    const Vector3 r = glm::cross(up, f); // right = cross(up, forward)
    if (isNearlyZero(r) || glm::length(r) < kNearlyZeroLength * glm::length(up)) {
        // Up is parallel to forward (or zero): any up will do, take the smallest turn to forward.
        return fromToRotation(Vec3::forward, f);
    }
    const Vector3 right = glm::normalize(r);
    const Vector3 u = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

Quaternion Rotations::fromToRotation(const Vector3& from, const Vector3& to) {
    if (isNearlyZero(from) || isNearlyZero(to)) return identity();
    const Vector3 a = glm::normalize(from);
    const Vector3 b = glm::normalize(to);
    const float d = glm::dot(a, b);
    const Vector3 c = glm::cross(a, b);
    if (d < 0 && isNearlyZero(c)) {
        const Vector3 axis = anyPerpendicular(a);
        return Quaternion(0, axis.x, axis.y, axis.z); // half a turn
    }
    return glm::normalize(Quaternion(1 + d, c.x, c.y, c.z));
}

float Rotations::angle(const Quaternion& a, const Quaternion& b) {
    const Quaternion d = glm::normalize(glm::conjugate(a) * b);
    const float vectorPart = glm::length(Vector3(d.x, d.y, d.z));
    return 2.0f * std::atan2(vectorPart, std::fabs(d.w)) * Mathf::Rad2Deg;
}

Quaternion Rotations::slerp(const Quaternion& a, const Quaternion& b, float t) {
    return slerpUnclamped(a, b, Mathf::clamp01(t));
}

Quaternion Rotations::lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::clamp01(t);
    const Quaternion to = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1 - t) + to * t);
}

Quaternion Rotations::rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float between = angle(from, to);
    if (between == 0.0f) return to;
    return slerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / between));
}

Quaternion Rotations::inverse(const Quaternion& q) { return glm::inverse(q); }
Vector3 Rotations::rotate(const Quaternion& q, const Vector3& v) { return q * v; }

} // namespace iw
