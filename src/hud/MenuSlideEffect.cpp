/*
 * Slides a menu between a hidden and a shown position, with the command string as its only state.
 * The calls show and hide set the command; update moves the object each frame and clears the
 * command on arrival.
 */
#include "hud/MenuSlideEffect.h"

#include "platform/fields.h"

namespace iw {

void MenuSlideEffect::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("startPosition", startPosition);
    v.field("moveVector", moveVector);
    v.field("speed", speed);
    v.field("command", command);
}

void MenuSlideEffect::awake() {
    // Zero counts as unset, so a position given in the scene is kept.
    if (startPosition == Vec3::zero) startPosition = transform()->position();
}

void MenuSlideEffect::show() {
    gameObject()->setActive(true);
    transform()->setPosition(startPosition - moveVector);
    command = "show";
}

void MenuSlideEffect::hide() { command = "hide"; }

void MenuSlideEffect::update() {
    if (command.empty()) return;
    const bool showing = command == "show";
    const Vector3 goal = showing ? startPosition : startPosition - moveVector;
    // The slerp treats positions as vectors from the world origin, so the path bends.
    const Vector3 p = Vectors::slerp(transform()->position(), goal, speed);
    // Each frame covers only a share of the remaining way, so the last bit is closed by a jump to
    // the goal. Hiding accepts a larger gap and so ends sooner.
    if (Vectors::distance(p, goal) < (showing ? shownDistance : hiddenDistance)) {
        transform()->setPosition(goal);
        command.clear();
        if (!showing) gameObject()->setActive(false);
        return;
    }
    transform()->setPosition(p);
}

} // namespace iw
