#include "controls/YokeWheel.h"

#include "controls/InputManager.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace iw {

void YokeWheel::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("maxTurnDegrees", maxTurnDegrees);
}

void YokeWheel::lateUpdate() {
    // Seen on the screen, a turn about the view axis by a negative angle is clockwise.
    transform()->setLocalRotation(Rotations::euler(0, 0, -InputManager::roll * maxTurnDegrees));
}

} // namespace iw
