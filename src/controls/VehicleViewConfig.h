#pragma once
// The camera mounts a vehicle template offers. On the player's vehicle it hands them to the game
// camera; on every other vehicle it removes itself.
#include "platform/engine.h"

namespace iw {

class VehicleViewConfig : public Component {
public:
    /// Limit on the camera's downward tilt in the standard view, as a sine.
    float onWaterMaxVerticalTurn = 0.1f;
    /// The standard view's mount; its parent is the pivot the look input turns.
    Ref<Transform> cameraDefaultPosition;
    Ref<Transform> cameraZoomPosition;
    Ref<Transform> defaultUnderWaterPosition;

    /// Engine hook, once before the first frame (the scene start has tagged the player's vehicle
    /// by then): sets up the game camera on the player's vehicle, removes itself from any other.
    void start() override;

    void visitFields(FieldVisitor& v) override;

    static constexpr const char* playerTag = "Player";
};

} // namespace iw
