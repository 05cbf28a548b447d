#pragma once
// A scale pulse together with a position pulse: the object grows and moves by positionChange,
// then returns, easing each way.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class PositionAnimationScript : public Component {
public:
    Vector3 scaleSize{0.5f, 0.5f, 0.5f};
    float scaleSpeed = 0.1f;
    Vector3 positionChange{0, 0, 0};
    float moveSpeed = 0.1f;
    bool backScale = false;
    bool backPosition = false;
    Vector3 startPosition{0, 0, 0};
    Vector3 startScale{1, 1, 1};
    Ref<Transform> thisTransform;

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void update() override;

    static constexpr float turnDistance = 0.09f;
};

} // namespace iw
