#pragma once
// Drag with inertia for a horizontal scroll view: a finger moves the strip, and when it lets go
// the strip glides on and slows down, stopping at either end.
#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class ScrollDragScript : public Component {
public:
    Ref<ScrollRect> scrollRect;
    /// Share of the speed kept after one second of gliding.
    float decelerationRate = 0.135f;
    /// Below this speed (UI units per second) the glide stops.
    float stopSpeed = 0.01f;
    /// Half the width of one item: items not wholly inside the view are hidden (the view does not
    /// clip what it holds).
    float itemHalfWidth = 0.07f;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    /// Every frame while not dragged: the glide.
    void update() override;
    /// Every frame: only the items inside the view are shown (and touchable).
    void lateUpdate() override;

    /// A finger went down at UI-plane x.
    void beginDrag(float x);
    /// The finger is now at x: the strip follows it, and its speed is measured.
    void dragTo(float x);
    /// The finger let go: the strip glides on at the measured speed.
    void endDrag();
    bool dragging() const { return _dragging; }
    /// The glide's speed in UI units per second (positive: the strip moves right).
    float velocity() const { return _velocity; }
    /// How far the finger has moved since it went down (UI units).
    float travelled() const { return _travelled; }
    void stop() { _velocity = 0; }

private:
    bool _dragging = false;
    float _lastX = 0;
    float _velocity = 0;
    float _travelled = 0;
};

} // namespace iw
