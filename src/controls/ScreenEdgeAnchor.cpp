/*
 * Places an object at the side edge of a view one unit high, once at the start and again whenever
 * the screen size differs from the size last used.
 */
#include "controls/ScreenEdgeAnchor.h"

#include "platform/fields.h"
#include "platform/input.h"

namespace iw {

void ScreenEdgeAnchor::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("left", left);
    v.field("right", right);
}

void ScreenEdgeAnchor::start() { pin(); }

void ScreenEdgeAnchor::update() {
    if (Screen::width() != _width || Screen::height() != _height) pin();
}

void ScreenEdgeAnchor::pin() {
    // Stored before the early return, so an object with no edge does not call pin every frame.
    _width = Screen::width();
    _height = Screen::height();
    if (!left && !right) return;
    // At 1920 × 1080 this is 0.5 × 1920 / 1080, about 0.889.
    const float halfWidth = 0.5f * static_cast<float>(_width) / static_cast<float>(_height);
    Vector3 p = transform()->position();
    p.x = left ? -halfWidth : halfWidth;
    transform()->setPosition(p);
}

} // namespace iw
