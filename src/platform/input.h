#pragma once
// This frame's input: touches in screen pixels (the windowed backend feeds real touches and the
// mouse as one touch; headless runs feed scripted touches), keys and the screen size.
#include <string>
#include <vector>

#include "platform/math.h"

namespace iw {

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    int fingerId = 0;
    /// Screen pixels, origin at the bottom left, y up.
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    Phase phase = Phase::Began;
};

class Input {
public:
    /// The touches of this frame, in the order the platform reported them.
    static const std::vector<Touch>& touches();
    static int touchCount();
    static Touch getTouch(int index);

    /// Keys by name ("w", "a", "s", "d", "up", "down", "left", "right", "space", "escape", "f1"…):
    /// held, and pressed in this frame.
    static bool getKey(const std::string& key);
    static bool getKeyDown(const std::string& key);
    /// The mouse in screen pixels (origin bottom left) and its buttons (0 left, 1 right).
    static Vector2 mousePosition();
    static bool getMouseButton(int button);

    // Fed by the backends (and tests) at the start of a frame.
    static void setFrameTouches(std::vector<Touch> touches);
    static void setKey(const std::string& key, bool down);
    /// Ends the keys' "pressed this frame" state; called once per frame before new events.
    static void beginFrame();
    static void setMouse(const Vector2& position, int buttons);
};

/// The size of the screen (window) in pixels.
class Screen {
public:
    static int width();
    static int height();
    static void setSize(int width, int height);
    /// Dots per inch (96 when unknown).
    static float dpi();
};

} // namespace iw
