#pragma once
// What the input pass saw of one UI control in one frame: whether a touch began, ended or is held
// on it, and where (points of the UI camera's plane).
#include "platform/math.h"

namespace iw {

class InputTouch {
public:
    /// A touch began on the control in this frame, at clickedButtonPosition.
    bool clickedButtonDown = false;
    Vector2 clickedButtonPosition{0, 0};
    /// A touch ended on the control in this frame, at clickedButtonUpPosition.
    bool clickedButtonUp = false;
    Vector2 clickedButtonUpPosition{0, 0};
    /// A touch is on the control in this frame, at clickedHoldedObjectPosition.
    bool clickedHoldedObject = false;
    Vector2 clickedHoldedObjectPosition{0, 0};
    /// Index of the touch in this frame's touch list (not the platform's finger identifier); with
    /// several touches on one control, the last one's.
    int fingerId = 0;
};

} // namespace iw
