#pragma once
// Fingers that scripts and the autopilot put on the on-screen controls. Each finger sits at an
// offset (UI-plane units) from the centre of a control found by name, so it follows the control
// when the layout moves; every frame the fingers become the platform's touch list, in screen
// pixels through the UI camera, with the phases a real finger would have.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/render.h"

namespace iw {

class VirtualTouches {
public:
    /// Puts a finger down on the active object named `control`, at `offset` from its centre; it
    /// begins in the next touch list. Returns the finger's id, or −1 (nothing happens) when there is
    /// no such object.
    int press(const std::string& control, const Vector2& offset);
    /// Moves a finger that is down to another offset from its control's centre.
    void moveTo(int finger, const Vector2& offset);
    /// Lifts a finger: it ends in the next touch list, or in the one after if it has not begun yet
    /// (so that even a tap is down for one frame).
    void release(int finger);
    void releaseAll();
    /// Down: pressed and not yet lifted or cancelled.
    bool isDown(int finger) const;

    /// This frame's touch list, in the order the fingers went down. A finger whose control is gone
    /// is cancelled. Without a UI camera the list is empty and the fingers wait.
    std::vector<Touch> nextFrame();

private:
    struct Finger {
        int id = 0;
        std::string control;
        Ref<Transform> anchor;
        Vector2 offset{0, 0};
        Vector2 lastScreen{0, 0};
        bool begun = false;
        bool lifting = false;
        /// Ended or cancelled in the last list.
        bool done = false;
    };
    Finger* find(int finger);
    const Finger* find(int finger) const;
    Camera* camera();
    /// The finger's control, found again by name after a scene change; null when it is gone.
    Transform* anchorOf(Finger& f);

    std::vector<Finger> _fingers;
    int _nextId = 1;
    Ref<Camera> _camera;
};

} // namespace iw
