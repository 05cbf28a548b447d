#pragma once
// The keyboard as a second hand on the on-screen controls: held keys become touches on the yoke
// ("YokeJoystick"), the throttle strip ("ThrottleBack") and the look pad ("Lookpad"), so the game
// still reads nothing but touches. Keys: A/D or ←/→ steer, W/S or ↑/↓ move the throttle (it stays
// where it was left), J/L and I/K drag on the look pad.
#include <vector>

#include "platform/input.h"

namespace iw {

class Camera;
class GameObject;

class VirtualControls {
public:
    /// First finger id of the virtual touches (real fingers and the mouse use others).
    static constexpr int kFirstFingerId = 1001;

    /// This frame's virtual touches for the keys held now (Input's key state), `dt` seconds after
    /// the last call. Controls or the "UICamera" missing from the scene give no touches.
    std::vector<Touch> update(float dt);

private:
    struct Finger {
        bool down = false;
        Vector2 screen{0, 0};
    };
    /// Adds the touch of a finger that should be at `screen` (held) or lifted (not held).
    static void press(Finger& f, int id, bool held, const Vector2& screen, std::vector<Touch>& out);
    Finger _yoke, _throttle, _look;
    float _throttleLevel = 0;  // −1 … 1 of the strip's travel
    Vector2 _lookOffset{0, 0}; // pixels from the pad's centre
    bool _lookRestart = false;
};

} // namespace iw
