#pragma once
// Bullet's dynamics world as the game steps it: one step of the given length per call. Bullet's
// own stepSimulation wraps that step in loops over every body which do nothing for the game's
// bodies; this one leaves them out and runs Bullet's step itself unchanged.
#include <btBulletDynamicsCommon.h>

namespace iw {

class SingleStepWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    /// Whether some body in the world may be kinematic (their velocities are taken from their
    /// moves before the step). The backend sets it before every step.
    void setMayHoldKinematicBodies(bool may) { _mayHoldKinematic = may; }

    /// One step of `timeStep` when called as the game does (no substeps); anything else is left to
    /// Bullet's own stepSimulation.
    int stepSimulation(btScalar timeStep, int maxSubSteps = 1,
                       btScalar fixedTimeStep = btScalar(1.) / btScalar(60.)) override;

private:
    bool _mayHoldKinematic = true;
};

} // namespace iw
