#pragma once
// The showroom rotator: the player spins and tilts the shown model with a finger, and three preset
// views (side, front, top) turn it to designer-set angles.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class RotateScript : public Component {
public:
    enum class State { Rotate = 0, Side = 1, Front = 2, Top = 3 };

    /// Euler angles of the presets: the rotator's own (horizontal) and the tilt pivot's (vertical).
    struct Positions {
        Vector3 sideHorizontal{0, 0, 0};
        Vector3 sideVertical{0, 0, 0};
        Vector3 frontHorizontal{0, 0, 0};
        Vector3 frontVertical{0, 0, 0};
        Vector3 topHorizontal{0, 0, 0};
        Vector3 topVertical{0, 0, 0};
        void visitFields(FieldVisitor& v);
    };

    State state = State::Side;
    Positions rotations;
    /// The tilt pivot (a child that carries the tilt).
    Ref<Transform> verticalRoration;
    /// Degrees per pixel of touch movement.
    float rotationSpeed = 0.06f;
    Vector3 currentDeltaPosition{0, 0, 0};
    Vector3 lastPostition{0, 0, 0};
    float timer = 0;
    Quaternion rotationTargetHorizontal{1, 0, 0, 0};
    Quaternion rotationTargetVertical{1, 0, 0, 0};

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void update() override;

    /// A touch shorter than this never turns the model, so taps do nothing.
    static constexpr float tapSeconds = 0.1f;
    /// Smoothed movement below this length turns nothing.
    static constexpr float minDelta = 0.5f;

private:
    void turnBy(const Vector3& delta);
    void approachPreset(float dt);
};

} // namespace iw
