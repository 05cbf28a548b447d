#pragma once
// A scale pulse: the object grows by scaleSize and shrinks back, easing each way.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class SizeChangeAnimationScript : public Component {
public:
    Vector3 scaleSize{0.5f, 0.5f, 0.5f};
    /// Share of the remaining way covered per frame.
    float scaleSpeed = 0.1f;
    bool back = false;
    Vector3 startScale{1, 1, 1};

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void update() override;

    static constexpr float turnDistance = 0.0005f;
};

} // namespace iw
