#pragma once
// The vehicle component of every surface ship: buoyancy at the surface, engine, helm, stabiliser
// and a side force against drift every physics step; bow-first sinking, kill credit and removal
// once health is gone; the floating label; and, in free roaming, the removal of computer ships
// left far behind the player.
#include "vehicles/WaterVehicleScript.h"

namespace iw {

class ShipScript : public WaterVehicleScript {
public:
    /// Set on the first physics step after health fell to 0 or below; never cleared.
    bool dead = false;
    /// Last pose received from the owner of an online mirror; zero until one arrives.
    Vector3 onlinePosition{0.0f, 0.0f, 0.0f};
    Vector3 onlineRotation{0.0f, 0.0f, 0.0f};

    /// When created: base steps, the free-roaming distance check (timed call "checkPosition" after
    /// 0.2 s, then every second) and the label routine.
    void awake() override;
    /// Every frame: base smoothing of the orders.
    void update() override;
    /// Every physics step: label towards the camera, then the afloat or sinking forces.
    void fixedUpdate() override;

    /// Routine (started when created): at the end of the first frame shows the label with the
    /// team's text and colours, or hides it on the player's own ship.
    Routine setLabel();
    /// Timed call: in free roaming removes a computer ship farther than the spawn band from the player.
    void checkPosition();
    /// The hull's frame this physics step, its centre of mass height and the mass of `body`, the
    /// ship's rigid body, included.
    HullFrame hullFrame(const Rigidbody& body) const;

    static constexpr float checkPositionDelay = 0.2f;
    static constexpr float checkPositionRate = 1.0f;
    static constexpr float sinkingBowDistance = 15.0f;
    static constexpr float sinkingBowForceFactor = 0.1f;
    static constexpr float deepBowHeight = -30.0f;
    static constexpr float deepBowSupport = 0.6f;
    static constexpr float destructionDelay = 10.0f;
    static constexpr float maxBuoyancyFactor = 1.7f;
    static constexpr float stabilizerMultiplier = 100.0f;
    static constexpr float minSideForceCosine = 0.01f;
    static constexpr float minSideForceSpeed = 1.0f;
    static constexpr float sideForceFactor = 20.0f;

protected:
    /// The sinking step: bow pulled down, weight carried near the surface, engine off; the first
    /// time, the one-time death actions.
    void sink(Vector3& force);
    void dieOnce();
    void creditKill();
    /// Buoyancy against `gravity`, thrust, stabiliser and helm of a ship afloat, turning with its hull.
    void keepAfloat(Vector3& force, Vector3& torque, const HullFrame& hull, const Vector3& gravity);
    /// Against drift across a hull of mass `mass` moving at `velocity`, whose starboard axis is `starboard`.
    static Vector3 sideForce(const Vector3& velocity, const Vector3& starboard, float mass);
    void faceLabelToCamera();
};

} // namespace iw
