#pragma once
// What a ship's forces read of its hull once a physics step: its rotation, the axes it turns, the
// height row of its matrix, its centre of mass height and its mass. Inline: the ship builds one
// every physics step and reads it at once.
#include <cmath>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

struct HullFrame {
    Quaternion rotation;
    Vector3 bow;       // rotation × forward
    Vector3 starboard; // rotation × right
    Vector3 up;        // rotation × up
    /// The y row of the rotation's matrix: the world height of a local unit x, y and z.
    Vector3 heightRow;
    float centerOfMassHeight = 0.0f;
    /// The rigid body's mass (0 without one).
    float mass = 0.0f;

    /// The axes and height row of `q` from one set of its products, each bit for bit what
    /// rotating a unit vector (or the matrix of the rotation) gives (finite rotations).
    static HullFrame of(const Quaternion& q) {
        // Rotating a unit vector as glm does, v + 2 (w (a × v) + a × (a × v)) with a = (x, y, z),
        // has many products by 0 and 1; without them each axis is the sum below, exact to the bit
        // but for the sign of a zero, which the leading 0 + or 1 + settles as the full sum does.
        // Two entries of the height row are the same sums.
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        const float m01 = 2.0f * (xy + wz);
        const float m21 = 2.0f * (yz - wx);
        HullFrame f;
        f.rotation = q;
        f.bow = Vector3(0.0f + 2.0f * (wy + xz), 0.0f + m21, 1.0f - 2.0f * (xx + yy));
        f.starboard = Vector3(1.0f - 2.0f * (yy + zz), 0.0f + m01, 0.0f + 2.0f * (xz - wy));
        f.up = Vector3(0.0f + 2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 0.0f + 2.0f * (wx + yz));
        f.heightRow = Vector3(m01, f.up.y, m21);
        return f;
    }

    /// Righting torque for a hull of this frame and mass: roll righted beyond 1°, trim brought back
    /// to level with strength `k`, five times that while `notDeep()` (asked only of a trimmed hull).
    template <class NotDeep> Vector3 stabiliserTorque(float k, NotDeep notDeep) const {
        // Under way a hull is level nine steps in ten: the angles (atan2 and more) only when a test
        // is not plain from the rotation itself, and only the angle that test needs.
        const PlainTilt plain = plainTilt();
        const bool needTrim = plain.trimmed == Answer::Unsure;
        const bool needHeel = !plain.level;
        const Vector3 euler =
            needTrim || needHeel ? Rotations::tiltAngles(rotation, needTrim, needHeel) : Vector3(0.0f);
        Vector3 torque(0.0f);
        const float z = euler.z;
        if (!plain.level && std::fabs(z) > minHeelDegrees && std::fabs(z) < maxHeelDegrees)
            torque += bow * rollRightingFactor * mass * std::sin(z * Mathf::Deg2Rad);
        const bool trimmed = plain.trimmed == Answer::Unsure
                                 ? std::fabs(std::sin(euler.x * Mathf::Deg2Rad)) > minTrimSine
                                 : plain.trimmed == Answer::Yes;
        if (trimmed) {
            const float fy = bow.y;
            const float strength = notDeep() ? nearSurfaceTrimFactor * k : k;
            torque += starboard * mass * (strength * Mathf::sign(fy) * std::fabs(fy));
        }
        return torque;
    }

    /// The world height of `local` in the frame of a root transform whose rotation's matrix has
    /// the y row `row`: that row (columns scaled) applied to the point, term by term as the matrix
    /// product.
    static float heightBelowRoot(const Transform& root, const Vector3& row, const Vector3& local) {
        const Vector3 s = root.localScale();
        const float c0 = row.x * s.x;
        const float c1 = row.y * s.y;
        const float c2 = row.z * s.z;
        // One operation a statement: nothing may fuse what the matrix product keeps apart.
        const float a = c0 * local.x;
        const float by = c1 * local.y;
        const float b = a + by;
        const float cz = c2 * local.z;
        const float c = b + cz;
        return c + root.localPosition().y;
    }

private:
    static constexpr float rollRightingFactor = -10.0f;
    static constexpr float minHeelDegrees = 1.0f;
    static constexpr float maxHeelDegrees = 359.0f;
    static constexpr float minTrimSine = 0.01f;
    static constexpr float nearSurfaceTrimFactor = 5.0f;
    // The stabiliser's tests read plain poses straight from the rotation: a hull heeled less than
    // tan⁻¹(levelHeelTangent) = 0.997° (inside the 1° band with room for every rounding) and not
    // standing on end needs no angles, nor does a trim whose sine is clearly off 0.01 either way.
    static constexpr float levelHeelTangent = 0.0174f;
    static constexpr float levelMinCosine = 0.5f;
    static constexpr float trimSineMargin = 1e-4f;

    enum class Answer { No, Yes, Unsure };
    /// What the two stabiliser tests answer without the angles, from the rotation matrix's entries
    /// scaled by |q|²: R12 = −sin(trim), R10 and R11 the heel's sine and cosine times cos(trim).
    /// Where an answer is near its edge it is Unsure, and the angles decide as they always did.
    struct PlainTilt {
        bool level;
        Answer trimmed;
    };
    PlainTilt plainTilt() const {
        const Quaternion& q = rotation;
        const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
        // R10 and R12 are the height row's first and last entries.
        const float r10 = heightRow.x;
        const float r12 = heightRow.z;
        const float r11 = q.w * q.w + q.y * q.y - q.x * q.x - q.z * q.z;
        const bool level = r11 > levelMinCosine * n && std::fabs(r10) < levelHeelTangent * r11;
        const float trim = std::fabs(r12);
        Answer trimmed = Answer::Unsure;
        if (trim < (minTrimSine - trimSineMargin) * n)
            trimmed = Answer::No;
        else if (trim > (minTrimSine + trimSineMargin) * n)
            trimmed = Answer::Yes;
        return {level, trimmed};
    }
};

} // namespace iw
