#pragma once
// The steering yoke: a finger that begins on the control's touch area drags the knob sideways and
// steers, proportionally up to half deflection and fully beyond it. Released, the knob glides home
// and the steering goes back to straight ahead.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class YokeJoystickScript : public Component {
public:
    /// The input record the yoke reads: the name of its touch area.
    static constexpr const char* recordName = "YokeJoystick";

    bool activated = false;
    /// The touch index that activated the yoke.
    int activeFingerId = 0;
    /// Finger offsets from the centre are limited to this length (UI-plane units).
    float maxDistanceFromCenter = 0.1f;
    /// The knob: a child whose rest local position is the origin.
    Ref<Transform> stick;
    /// The control's centre.
    Ref<Transform> thisTransform;

    /// Content fields: maxDistanceFromCenter, stick.
    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: takes its own transform.
    void start() override;
    /// Every frame, after the input pass: follows the finger and writes InputManager::roll.
    /// A failure is logged as "error in joystick".
    void update() override;

private:
    /// False when a step cannot be done (no knob, no centre, no travel).
    bool steer();
    bool followFinger(const Vector2& fingerPosition);
    bool glideHome();
};

} // namespace iw
