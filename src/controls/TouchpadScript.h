#pragma once
// The look pad: the finger's movement since the last frame, scaled to the screen, is smoothed into
// InputManager::lookDirection, which turns the camera (or, in the zoom view, the main gun).
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class TouchpadScript : public Component {
public:
    /// The input record the pad reads: the name of its touch area.
    static constexpr const char* recordName = "Lookpad";

    /// The finger's screen point (pixels) in the last frame; zero when there is none. It is forgotten
    /// in every frame without a touch on the pad, however that touch ended.
    Vector3 lastTouchPosition{0, 0, 0};

    /// Every frame, after the input pass: look().
    void update() override;
    /// Turns this frame's record into raw look input. A failure is logged as "error in lookpad".
    void look();
    /// Smooths raw look input `n` into InputManager::lookDirection: an axis with input moves towards
    /// it, an axis without decays towards 0 (y at twice the rate); slower in the zoom view.
    void setInputLookDirection(const Vector2& n);

private:
    /// False when a step cannot be done (no UI camera to convert through).
    bool lookStep();
};

} // namespace iw
