// The game's step of Bullet's world. What Bullet's stepSimulation does around its step, and why the
// game's bodies need none of it but the kinematic bodies' velocities:
// - applyGravity adds each body's own gravity to its accumulated force: every body's gravity is
//   zero (gravity is the game's, applied with the velocities before the step);
// - clearForces zeroes the accumulated forces and torques: nothing adds to them (the game's forces
//   go into the velocities), so they stay zero from the bodies' construction on;
// - synchronizeMotionStates hands the poses to motion states: no body has one (poses are written
//   back by the backend itself).
#include "backends/bullet/SingleStepWorld.h"

namespace iw {

int SingleStepWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
    if (maxSubSteps != 0 || btFuzzyZero(timeStep) || getDebugDrawer())
        return btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
    startProfiling(timeStep);
    // As Bullet keeps them for a variable step.
    m_localTime = m_latencyMotionStateInterpolation ? 0 : timeStep;
    m_fixedTimeStep = 0;
    if (_mayHoldKinematic) saveKinematicState(timeStep);
    internalSingleStepSimulation(timeStep);
#ifndef BT_NO_PROFILE
    CProfileManager::Increment_Frame_Counter();
#endif
    return 1;
}

} // namespace iw
