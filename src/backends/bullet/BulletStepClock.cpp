/*
 * Sums the wall time between Bullet's pre-tick and post-tick callbacks, both registered by
 * attach(). The first stores a start time, the second adds the elapsed time to a total that
 * seconds() reads and reset() clears. Attached worlds share both values, so their ticks must not
 * overlap.
 */
#include "backends/bullet/BulletStepClock.h"

#include <chrono>

#include "backends/bullet/BulletWorld.h"
#include "engine/World.h"

namespace iw {
namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;
double g_seconds = 0;

void beforeTick(btDynamicsWorld*, btScalar) { g_start = Clock::now(); }
void afterTick(btDynamicsWorld*, btScalar) {
    g_seconds += std::chrono::duration<double>(Clock::now() - g_start).count();
}

} // namespace

bool BulletStepClock::attach(World& world) {
    auto* bullet = dynamic_cast<BulletWorld*>(world.physics());
    if (!bullet) return false;
    btDiscreteDynamicsWorld& dynamics = bullet->dynamics();
    void* info = dynamics.getWorldUserInfo(); // kept: the callbacks share the slot
    dynamics.setInternalTickCallback(&beforeTick, info, true);
    dynamics.setInternalTickCallback(&afterTick, info, false);
    return true;
}

double BulletStepClock::seconds() { return g_seconds; }
void BulletStepClock::reset() { g_seconds = 0; }

} // namespace iw
