/*
 * Swings an icon by easing its local rotation towards a target angle that flips sign and shrinks
 * after each swing. The timed call animate opens a round, update carries it through, and when the
 * icon is back at 0 update schedules animate again.
 */
#include "hud/IconAnimationScript.h"

#include <cmath>

#include "platform/fields.h"

namespace iw {

namespace {
constexpr float kFullTurn = 360.0f;
} // namespace

void IconAnimationScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("animationSpeed", animationSpeed);
    v.field("animationMagnitude", animationMagnitude);
    v.field("animationaStartDelay", animationaStartDelay);
    v.field("extinctionStep", extinctionStep);
    v.field("timeInatervalBetweenAnimations", timeInatervalBetweenAnimations);
    v.field("isAnimate", isAnimate);
}

void IconAnimationScript::start() {
    defaultRotarion = transform()->localRotation();
    invoke("animate", animationaStartDelay);
}

void IconAnimationScript::animate() {
    rotationTarget = Vector3(0, 0, animationMagnitude);
    _swinging = true;
}

void IconAnimationScript::update() {
    if (!isAnimate || !_swinging) return;
    Transform* t = transform();
    t->setLocalRotation(
        Rotations::lerp(t->localRotation(), Rotations::euler(rotationTarget), animationSpeed));
    currentAngle = t->localEulerAngles().z;
    const float goal = rotationTarget.z;
    // The angle may be read as 0 to 360 while the goal is negative: 315 has reached -45, since 315
    // - 360 + 45 = 0.
    const bool reached = std::abs(currentAngle - goal) < reachedDegrees ||
                         std::abs(currentAngle - kFullTurn - goal) < reachedDegrees;
    if (!reached) return;
    if (goal == 0) {
        _swinging = false;
        invoke("animate", timeInatervalBetweenAnimations);
        return;
    }
    // With extinctionStep 10, a goal of -45 gives 45 * 0.9 = 40.5, then -36.45. A swing of 2
    // degrees or less becomes 0, the goal that ends the round.
    const float next = -goal * (1 - 1 / extinctionStep);
    rotationTarget.z = std::abs(next) <= restMagnitude ? 0.0f : next;
}

} // namespace iw
