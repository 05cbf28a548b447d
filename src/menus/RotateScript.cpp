/*
 * Turns the model by smoothed finger movement or eases it to a preset, depending on state. update
 * blends the movement per frame into currentDeltaPosition, and turnBy applies it as a spin of this
 * transform and a tilt of the pivot. Holding a finger past tapSeconds sets state to Rotate, which
 * keeps approachPreset from running until state is set to a preset again. After the finger lifts
 * the movement fades, so the model coasts to rest.
 */
#include "menus/RotateScript.h"

#include "controls/InputManager.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/time.h"

namespace iw {

namespace {
constexpr float followRate = 5.0f;
constexpr float presetRate = 2.0f;
/// Two rotations closer than this (degrees) count as equal.
constexpr float rotationTolerance = 0.01f;
} // namespace

void RotateScript::Positions::visitFields(FieldVisitor& v) {
    v.field("sideHorizontal", sideHorizontal);
    v.field("sideVertical", sideVertical);
    v.field("frontHorizontal", frontHorizontal);
    v.field("frontVertical", frontVertical);
    v.field("topHorizontal", topHorizontal);
    v.field("topVertical", topVertical);
}

void RotateScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("state", state);
    v.field("rotations", rotations);
    v.field("verticalRoration", verticalRoration);
    v.field("rotationSpeed", rotationSpeed);
}

void RotateScript::onEnable() {
    currentDeltaPosition = Vector3(0.0f);
    timer = Time::time();
}

void RotateScript::update() {
    const float now = Time::time(), dt = Time::deltaTime();
    const bool touching = Input::touchCount() > 0;
    if (touching && Input::getTouch(0).phase == Touch::Phase::Began) {
        // A new touch stops the coasting left by the last one and restarts the hold time.
        currentDeltaPosition = Vector3(0.0f);
        timer = now;
    }
    // While a button name is pending, the touch is treated as if no finger were down.
    if (touching && InputManager::clickedButton.empty()) {
        const Vector3 p(Input::getTouch(0).position, 0.0f);
        if (now - timer > tapSeconds) {
            state = State::Rotate;
            currentDeltaPosition = Vectors::lerp(currentDeltaPosition, p - lastPostition, dt * followRate);
        }
        // Recorded during the tap delay as well, so the first difference used is one frame's
        // movement and not a jump from an old touch.
        lastPostition = p;
    } else {
        currentDeltaPosition = Vectors::lerp(currentDeltaPosition, Vector3(0.0f), dt);
    }
    if (Vectors::magnitude(currentDeltaPosition) > minDelta) turnBy(currentDeltaPosition);
    if (state != State::Rotate) approachPreset(dt);
}

void RotateScript::turnBy(const Vector3& delta) {
    Transform* self = transform();
    self->rotateAround(self->position(), self->up(), rotationSpeed * delta.x);
    Transform* pivot = verticalRoration.get();
    if (!pivot) return;
    const float e = pivot->localEulerAngles().x, dy = delta.y;
    // Euler x is free below 75 and above 340. In the bands just beyond, 75 to 90 and 330 to 340,
    // only movement that leads back is let through.
    const bool tilts = e < 75 || (e > 75 && e < 90 && dy > 0) || (e > 330 && e < 340 && dy < 0) || e > 340;
    if (!tilts) return;
    const Vector3 axis = -self->right();
    pivot->rotateAround(pivot->position(), axis, rotationSpeed * dy);
    // Above 340 each call also gives back rotationSpeed degrees: with dy = 3 the tilt is 0.18 one
    // way and 0.06 back.
    if (e > 340) pivot->rotateAround(pivot->position(), axis, -rotationSpeed);
}

void RotateScript::approachPreset(float dt) {
    Vector3 h = rotations.sideHorizontal, v = rotations.sideVertical;
    if (state == State::Front) {
        h = rotations.frontHorizontal;
        v = rotations.frontVertical;
    } else if (state == State::Top) {
        h = rotations.topHorizontal;
        v = rotations.topVertical;
    }
    rotationTargetHorizontal = Rotations::euler(h);
    rotationTargetVertical = Rotations::euler(v);
    Transform* pivot = verticalRoration.get();
    const bool there =
        Rotations::angle(transform()->localRotation(), rotationTargetHorizontal) < rotationTolerance &&
        (!pivot || Rotations::angle(pivot->localRotation(), rotationTargetVertical) < rotationTolerance);
    // Each step covers a share of the remaining angle, 4 percent at dt = 0.02, so the tolerance is
    // what ends the approach.
    if (there) return;
    transform()->setLocalRotation(
        Rotations::lerp(transform()->localRotation(), rotationTargetHorizontal, presetRate * dt));
    if (pivot)
        pivot->setLocalRotation(
            Rotations::lerp(pivot->localRotation(), rotationTargetVertical, presetRate * dt));
}

} // namespace iw
