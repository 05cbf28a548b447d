// This frame's touches, keys and mouse, and the screen size. The backends (or tests and scripts)
// feed them at the start of a frame; game code only reads.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/input.h"

namespace iw {

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr float kDefaultDpi = 96;

struct InputState {
    std::vector<Touch> touches;
    // Keys stay here from setKey(key, true) until setKey(key, false), across frames.
    std::unordered_set<std::string> held;
    std::unordered_set<std::string> pressed; // this frame
    Vector2 mouse{0, 0};
    // One bit per button: 5 means buttons 0 and 2 are down.
    int mouseButtons = 0;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
};

// One state shared by Input and Screen. Nothing locks it, so feeding and reading must not overlap
// on different threads.
InputState& state() {
    static InputState s;
    return s;
}

} // namespace

const std::vector<Touch>& Input::touches() { return state().touches; }
int Input::touchCount() { return static_cast<int>(state().touches.size()); }

// An index out of range gives a default Touch instead of failing.
Touch Input::getTouch(int index) {
    const auto& t = state().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<std::size_t>(index)];
}

bool Input::getKey(const std::string& key) { return state().held.count(key) > 0; }
bool Input::getKeyDown(const std::string& key) { return state().pressed.count(key) > 0; }
Vector2 Input::mousePosition() { return state().mouse; }
// The range check keeps the shift within a 32-bit int.
bool Input::getMouseButton(int button) {
    return button >= 0 && button < 31 && (state().mouseButtons >> button) & 1;
}

void Input::setFrameTouches(std::vector<Touch> touches) { state().touches = std::move(touches); }

// Only the change from up to down counts as a press, so a repeated "down" for a held key adds
// nothing. A release leaves `pressed` alone: a key tapped within one frame still shows in
// getKeyDown().
void Input::setKey(const std::string& key, bool down) {
    InputState& s = state();
    if (down) {
        if (s.held.insert(key).second) s.pressed.insert(key);
    } else {
        s.held.erase(key);
    }
}

// Has to run before the frame's setKey() calls, or it would wipe their presses. Held keys carry
// over.
void Input::beginFrame() { state().pressed.clear(); }

void Input::setMouse(const Vector2& position, int buttons) {
    state().mouse = position;
    state().mouseButtons = buttons;
}

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }

void Screen::setSize(int width, int height) {
    state().width = std::max(1, width);
    state().height = std::max(1, height);
}

float Screen::dpi() { return kDefaultDpi; }

} // namespace iw
