#pragma once
// A swinging icon: every so often it swings about its z axis, each swing the other way and a
// tenth smaller than the last, until it comes to rest and waits for the next round.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class IconAnimationScript : public Component {
public:
    /// Share of the remaining turn covered per frame.
    float animationSpeed = 0.1f;
    /// The first swing's angle, degrees.
    float animationMagnitude = -45;
    float animationaStartDelay = 1;
    /// Each swing is smaller than the last by 1 / extinctionStep of it.
    float extinctionStep = 10;
    float timeInatervalBetweenAnimations = 3;
    Quaternion defaultRotarion{1, 0, 0, 0};
    Vector3 rotationTarget{0, 0, 0};
    /// Switches the swinging on and off.
    bool isAnimate = true;
    float currentAngle = 0;

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: remembers the rotation and schedules the first swing.
    void start() override;
    void update() override;
    /// Timed call: starts a round of swings.
    void animate();

    bool swinging() const { return _swinging; }

    static constexpr float reachedDegrees = 1.5f;
    static constexpr float restMagnitude = 2.0f;

private:
    bool _swinging = false;
};

} // namespace iw
