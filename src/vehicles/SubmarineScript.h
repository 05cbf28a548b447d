#pragma once
// The vehicle component of every submarine: neutrally buoyant under water, it keeps its depth and
// changes it with the dive order, pitching its bow at speed and rising or sinking straight when
// slow; it rocks near the surface, rights itself, and sinks by the bow once health is gone.
#include "vehicles/WaterVehicleScript.h"

namespace iw {

class SubmarineScript : public WaterVehicleScript {
public:
    struct SubmarineParams {
        /// Largest vertical component of the bow direction up to which the hull still pitches further.
        float maxUpOrDownValue = 0.2f;
        void visitFields(FieldVisitor& v);
    };

    SubmarineParams submarineVehicleParams;
    /// Smoothed order for straight vertical thrust.
    float currentPitchForVerticalThrust = 0.0f;
    /// Smoothed order for the pitching torque.
    float currentPitchForVerticalTorque = 0.0f;

    void visitFields(FieldVisitor& v) override;
    /// Every physics step: the sinking pull, or helm, dive, engine, buoyancy, waves and stabiliser.
    void fixedUpdate() override;
    /// Trigger volumes have no effect on a submarine (only solid contacts set isOnBarrier).
    void onTriggerEnter(Collider* other) override {}

    /// Moves the two smoothed vertical orders towards their targets for this step.
    void setupVecticalTorqueAndForce();

    static constexpr float underWaySpeed = 2.0f;
    static constexpr float surfaceThrustShare = 0.3f;
    static constexpr float thrustRate = 10.0f;
    static constexpr float torqueRate = 20.0f;
    static constexpr float verticalFactor = 0.3f;
    static constexpr float surfaceBand = 0.1f;
    static constexpr float sinkingBowDistance = 2.0f;
    static constexpr float sinkingForceFactor = 0.2f;
    static constexpr float destructionDelay = 10.0f;
    static constexpr float stabilizerMassDivisor = 1000.0f;

private:
    void sink();
    /// Buoyancy: the weight under water, fading to nothing 0.1 above the surface.
    Vector3 buoyancy(float mass, const Vector3& gravity) const;

    bool _sinkingStarted = false;
};

} // namespace iw
