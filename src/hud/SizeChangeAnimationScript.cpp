/*
 * Pulses the object's scale between the size taken in start and that size plus scaleSize, turning
 * round near each end.
 */
#include "hud/SizeChangeAnimationScript.h"

#include <cmath>

#include "platform/fields.h"

namespace iw {

void SizeChangeAnimationScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("scaleSize", scaleSize);
    v.field("scaleSpeed", scaleSpeed);
    v.field("back", back);
}

void SizeChangeAnimationScript::start() { startScale = transform()->localScale(); }

void SizeChangeAnimationScript::update() {
    const Vector3 goal = back ? startScale : startScale + scaleSize;
    const Vector3 scale = Vectors::lerp(transform()->localScale(), goal, scaleSpeed);
    transform()->setLocalScale(scale);
    // Only x decides the turn, so scaleSize needs an x part; with 0 the goal would flip every
    // frame. Growing by 0.5 at speed 0.1 takes 66 frames.
    if (std::abs(scale.x - goal.x) < turnDistance) back = !back;
}

} // namespace iw
