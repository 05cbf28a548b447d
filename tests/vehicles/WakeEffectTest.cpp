// The wake's headway: the speed along the bow, with the bow turned from the hull's rotation by the
// wake itself; it must be what the hull's forward() gives, to the bit, whatever the rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/math.h"
#include "vehicles/WakeEffect.h"

namespace iw {
namespace {

TEST(WakeEffect, HeadwayIsBitwiseTheSpeedAlongForward) {
    std::vector<Quaternion> rotations = {Quaternion(1, 0, 0, 0),
                                         Quaternion(-1, 0, 0, 0),
                                         Quaternion(0, 1, 0, 0),
                                         Quaternion(0, 0, 1, 0),
                                         Quaternion(0, 0, 0, 1),
                                         Quaternion(-0.0f, 0, -0.0f, 1),
                                         Quaternion(0.5f, -0.5f, 0.5f, -0.5f),
                                         Quaternion(0.7071068f, 0, 0.7071068f, 0)};
    for (float yaw = -180; yaw <= 180; yaw += 7.5f)
        for (float pitch = -30; pitch <= 30; pitch += 6)
            for (float roll = -40; roll <= 40; roll += 10)
                rotations.push_back(Rotations::euler(pitch, yaw, roll));
    // Not quite unit, as a hull's rotation may be between normalisations.
    rotations.push_back(Quaternion(0.9f, 0.1f, -0.2f, 0.3f));
    const std::vector<Vector3> velocities = {Vector3(0, 0, 0),          Vector3(0, 0, 14),
                                             Vector3(-3, 0.25f, 9.5f),  Vector3(12, -1, -4),
                                             Vector3(1e-7f, 0, -1e-7f), Vector3(-0.0f, 0, 0)};
    int checked = 0;
    for (const Quaternion& q : rotations)
        for (const Vector3& v : velocities) {
            const float expected = std::max(0.0f, glm::dot(v, q * Vector3(0, 0, 1)));
            const float got = WakeEffect::headway(v, q);
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << got << " vs " << expected << " for q " << q.w << " " << q.x << " " << q.y << " " << q.z;
            checked += expected > 0;
        }
    EXPECT_GT(checked, 1000) << "most cases are under way";
}

} // namespace
} // namespace iw
