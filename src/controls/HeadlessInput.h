#pragma once
// The program's automated fingers: a touch script (--script FILE) and the autopilot (--autopilot)
// working the on-screen controls together. The app calls feedFrame() in the world's input pass;
// the game then sees the fingers as ordinary touches.
#include <memory>
#include <optional>
#include <string>

#include "controls/Autopilot.h"
#include "controls/TouchScript.h"
#include "controls/VirtualTouches.h"

namespace iw {

class HeadlessInput {
public:
    /// Reads a touch script. False with `error` ("FILE: line N: …", or that the file cannot be
    /// read); the program then stops.
    bool loadScript(const std::string& path, std::string& error);
    /// Lets the autopilot play the local player's vehicle (seeded for repeatable runs).
    void enableAutopilot(bool enabled, unsigned seed = 1);
    /// True when a script or the autopilot is on.
    bool active() const { return _script.has_value() || _autopilot != nullptr; }

    /// At the start of every frame (the input pass): runs the script and the autopilot and hands
    /// their fingers to Input::setFrameTouches. Does nothing until one of them has been on; after
    /// that it keeps feeding (lifted fingers end, then the list is empty).
    void feedFrame();
    /// The script's typing, keys and screenshots that came due (empty without a script).
    TouchScript::Requests takeScriptRequests();
    /// Without a window: types the text into the focused field and presses the keys for this frame.
    static void applyWithoutWindow(const TouchScript::Requests& requests);

private:
    VirtualTouches _touches;
    std::optional<TouchScript> _script;
    std::unique_ptr<Autopilot> _autopilot;
    bool _feeding = false;
};

} // namespace iw
