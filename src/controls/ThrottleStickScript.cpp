/*
 * Turns a finger's height on the strip into a handle position and a thrust, once a press there has
 * activated the lever.
 */
#include "controls/ThrottleStickScript.h"

#include "controls/InputManager.h"
#include "platform/fields.h"

namespace iw {

void ThrottleStickScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("maxDistance", maxDistance);
}

void ThrottleStickScript::start() {
    thisTransform = transform();
    startPosition = transform()->position();
}

void ThrottleStickScript::update() {
    const InputTouch* t = InputManager::getTouch(recordName);
    if (!t) {
        // The lever and the thrust stay as they are.
        activated = false;
        return;
    }
    // Only a press activates, so a finger that slides onto the strip moves nothing.
    if (t->clickedButtonDown)
        activated = true;
    else if (!activated)
        return;
    if (t->clickedHoldedObject) setThrottle(t->clickedHoldedObjectPosition.y);
}

void ThrottleStickScript::setThrottle(float newPosition) {
    Transform* handle = thisTransform.get();
    // Zero travel would divide by zero below, so lever and thrust are then left alone.
    if (!handle || !(maxDistance > 0)) return;
    float y = Mathf::clamp(newPosition, startPosition.y - maxDistance, startPosition.y + maxDistance);
    // With neutral at 0.2 and travel 0.13, a finger at 0.265 gives 0.065 / 0.13 = 0.5.
    InputManager::thrust = Mathf::clamp((y - startPosition.y) / maxDistance, -1.0f, 1.0f);
    Vector3 p = handle->position();
    handle->setPosition(Vector3(p.x, y, p.z));
}

} // namespace iw
