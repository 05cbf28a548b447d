#pragma once
// Touches as the platform follows them between frames. Events arrive in between, several at a
// time on a busy frame; each frame gets one list in which every touch begins where the finger
// went down (a control takes only a touch that begins on it), moves in a later frame, and ends
// in the frame after it began at the earliest, so the game sees every phase.
#include <map>
#include <vector>

#include "platform/input.h"

namespace iw {

class TouchTracker {
public:
    void down(long long key, const Vector2& position, int fingerId);
    void move(long long key, const Vector2& position);
    void up(long long key, const Vector2& position);
    /// The touches of this frame; ended ones are forgotten afterwards.
    std::vector<Touch> frameTouches();

private:
    struct Tracked {
        int fingerId = 0;
        Vector2 position{0, 0};
        Vector2 reported{0, 0}; // the position given in the last frame
        bool reportedOnce = false;
        bool lifted = false;
    };
    std::map<long long, Tracked> _touches; // by the platform's finger (the mouse under its own key)
};

} // namespace iw
