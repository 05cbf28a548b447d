/*
 * Runs two separate pulses on one object, scale and position, each with its own speed and
 * direction flag. Both measure from the values taken in start, so steps do not add up to a drift.
 */
#include "hud/PositionAnimationScript.h"

#include "platform/fields.h"

namespace iw {

void PositionAnimationScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("scaleSize", scaleSize);
    v.field("scaleSpeed", scaleSpeed);
    v.field("positionChange", positionChange);
    v.field("moveSpeed", moveSpeed);
    v.field("backScale", backScale);
    v.field("backPosition", backPosition);
}

void PositionAnimationScript::start() {
    thisTransform = transform();
    startPosition = transform()->position();
    startScale = transform()->localScale();
}

void PositionAnimationScript::update() {
    Transform* t = transform();
    const Vector3 scaleGoal = backScale ? startScale : startScale + scaleSize;
    const Vector3 scale = Vectors::lerp(t->localScale(), scaleGoal, scaleSpeed);
    t->setLocalScale(scale);
    // Easing never quite arrives, so the direction turns within 0.09 of the goal. Growing by 0.5
    // on each axis starts about 0.87 away and, at speed 0.1, turns after 22 frames.
    if (Vectors::distance(scale, scaleGoal) < turnDistance) backScale = !backScale;

    const Vector3 positionGoal = backPosition ? startPosition : startPosition + positionChange;
    const Vector3 position = Vectors::lerp(t->position(), positionGoal, moveSpeed);
    t->setPosition(position);
    if (Vectors::distance(position, positionGoal) < turnDistance) backPosition = !backPosition;
}

} // namespace iw
