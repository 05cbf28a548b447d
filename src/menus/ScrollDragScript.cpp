/*
 * Moves a ScrollRect with a finger, measures its speed and lets it glide after release. Calls run
 * beginDrag, dragTo, endDrag; update glides only outside a drag, and lateUpdate then matches the
 * items' visibility to where the strip ended up. Unscaled time keeps it independent of the game's
 * time scale.
 */
#include "menus/ScrollDragScript.h"

#include <cmath>

#include "platform/fields.h"
#include "platform/time.h"

namespace iw {

namespace {
/// How strongly the measured speed follows the latest movement.
constexpr float velocitySmoothing = 0.5f;
} // namespace

void ScrollDragScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("scrollRect", scrollRect);
    v.field("decelerationRate", decelerationRate);
    v.field("stopSpeed", stopSpeed);
    v.field("itemHalfWidth", itemHalfWidth);
}

void ScrollDragScript::awake() {
    // A view that is already assigned wins over the one on this object.
    if (!scrollRect) scrollRect = getComponent<ScrollRect>();
}

void ScrollDragScript::update() {
    ScrollRect* view = scrollRect.get();
    const float dt = Time::unscaledDeltaTime();
    if (_dragging || !view || _velocity == 0 || dt <= 0) return;
    const float before = view->horizontalNormalizedPosition();
    view->drag(_velocity * dt);
    const float after = view->horizontalNormalizedPosition();
    // At an end the strip cannot move on.
    if (after == before) _velocity = 0;
    // The power makes the slowdown independent of frame rate: at 0.135, half a second keeps about
    // 0.37 of the speed.
    _velocity *= std::pow(decelerationRate, dt);
    if (std::abs(_velocity) < stopSpeed) _velocity = 0;
}

void ScrollDragScript::lateUpdate() {
    ScrollRect* view = scrollRect.get();
    Transform* content = view ? view->content.get() : nullptr;
    if (!content) return;
    constexpr float margin = 0.001f;
    const float offset = content->localPosition().x;
    for (Transform* item : content->children()) {
        const float x = offset + item->localPosition().x;
        // With a half width of 0.07, an item at x = 0.08 starts at 0.01 and shows; at 0.06 it
        // starts at -0.01 and is hidden.
        const bool inside = x - itemHalfWidth >= -margin && x + itemHalfWidth <= view->viewWidth + margin;
        if (item->gameObject()->activeSelf() != inside) item->gameObject()->setActive(inside);
    }
}

void ScrollDragScript::beginDrag(float x) {
    _dragging = true;
    _lastX = x;
    _velocity = 0;
    _travelled = 0;
}

void ScrollDragScript::dragTo(float x) {
    if (!_dragging) return;
    const float dx = x - _lastX;
    _lastX = x;
    _travelled += std::abs(dx);
    if (ScrollRect* view = scrollRect.get()) view->drag(dx);
    const float dt = Time::unscaledDeltaTime();
    // Moves halfway to the latest speed: from rest, two frames at 1 unit per second give 0.5, then
    // 0.75.
    if (dt > 0) _velocity = _velocity + (dx / dt - _velocity) * velocitySmoothing;
}

void ScrollDragScript::endDrag() { _dragging = false; }

} // namespace iw
