#pragma once
// The steering wheel drawn on the yoke: it turns with the steering order, a quarter turn each way
// at full rudder, so the control reads as a wheel rather than a slider.
#include "platform/engine.h"

namespace iw {

class YokeWheel : public Component {
public:
    float maxTurnDegrees = 90;

    void visitFields(FieldVisitor& v) override;
    /// Every frame, after the input pass: turns the picture clockwise for starboard.
    void lateUpdate() override;
};

} // namespace iw
