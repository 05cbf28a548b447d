/*
 * Turns pointer events into per-frame touches. down, move and up only change the stored state;
 * frameTouches reports each touch once, sets its phase from what changed since the last report,
 * and forgets it after Ended.
 */
#include "backends/sdl/TouchTracker.h"

namespace iw {

void TouchTracker::down(long long key, const Vector2& position, int fingerId) {
    Tracked t;
    t.fingerId = fingerId;
    t.position = position;
    // Kept apart from position so that Began gives the landing point even if moves arrive before
    // the frame.
    t.reported = position;
    _touches[key] = t;
}

void TouchTracker::move(long long key, const Vector2& position) {
    if (auto it = _touches.find(key); it != _touches.end() && !it->second.lifted)
        it->second.position = position;
}

void TouchTracker::up(long long key, const Vector2& position) {
    if (auto it = _touches.find(key); it != _touches.end()) {
        it->second.position = position;
        it->second.lifted = true;
    }
}

std::vector<Touch> TouchTracker::frameTouches() {
    std::vector<Touch> out;
    for (auto it = _touches.begin(); it != _touches.end();) {
        Tracked& t = it->second;
        Touch touch;
        touch.fingerId = t.fingerId;
        // A tap from (5, 5) to (8, 5) within one frame gives Began at (5, 5), then Ended at (8, 5)
        // with delta (3, 0) in the next frame.
        if (!t.reportedOnce) {
            // Where it went down: the moves since then show in the next frame.
            touch.phase = Touch::Phase::Began;
            touch.position = t.reported;
            t.reportedOnce = true;
        } else {
            touch.position = t.position;
            touch.deltaPosition = t.position - t.reported;
            if (t.lifted)
                touch.phase = Touch::Phase::Ended;
            else
                touch.phase =
                    touch.deltaPosition == Vector2(0, 0) ? Touch::Phase::Stationary : Touch::Phase::Moved;
            t.reported = t.position;
        }
        out.push_back(touch);
        if (touch.phase == Touch::Phase::Ended)
            it = _touches.erase(it);
        else
            ++it;
    }
    return out;
}

} // namespace iw
