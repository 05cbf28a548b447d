#pragma once
// The seam between the frame loop and the physics library. The world owns one backend (or none:
// then fixed steps run fixedUpdate only).

namespace iw {

class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    /// One fixed step of `dt` seconds, called by the frame loop after every fixedUpdate of the step:
    /// takes over transforms moved by game code, simulates, writes poses back to the transforms,
    /// then dispatches the enter hooks of the contacts and trigger overlaps that began, in a stable order.
    virtual void step(float dt) = 0;
    /// Called when the world is torn down or a scene is replaced, after objects are destroyed.
    virtual void clear() {}
};

} // namespace iw
