#pragma once
// The engine's one random source. Seed it (--seed, tests) and runs repeat exactly.
#include <cstdint>

#include "platform/math.h"

namespace iw {

class Random {
public:
    static void initState(std::uint32_t seed);
    /// Uniform in [0, 1], both ends included.
    static float value();
    /// Uniform in [min, max], both ends included.
    static float range(float min, float max);
    /// Uniform in [min, max): the upper end is excluded; min when max <= min.
    static int range(int min, int max);
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Vector2 insideUnitCircle();
    static Quaternion rotation();
};

} // namespace iw
