#pragma once
// Timed touches on the on-screen controls, read from a text file (--script). One command a line:
//
//   T press NAME                          a tap on the control's centre
//   T hold NAME DX DY for SECONDS         a finger at (DX, DY) from the centre, lifted after SECONDS
//   T drag NAME DX1 DY1 DX2 DY2 over SECONDS
//                                         a finger moving from the first offset to the second in
//                                         SECONDS, then resting there until `release NAME`
//   T release NAME                        lifts the script's fingers on the control
//   T type TEXT                           types the rest of the line into the focused text field
//   T key NAME                            presses and releases a key ("escape", "return")
//   T screenshot FILE                     saves the window's picture after this frame (windowed)
//
// T is seconds since the run started (real frames, not slowed by pausing, so a script can work
// the pause menu); offsets are UI-plane units (fractions of the screen height). Blank lines and
// text after '#' are ignored. A control that does not exist when its command is due is logged and
// skipped.
#include <string>
#include <vector>

#include "platform/math.h"

namespace iw {

class VirtualTouches;

class TouchScript {
public:
    struct Command {
        enum class Kind { Press, Hold, Drag, Release, Type, Key, Screenshot };
        Kind kind = Kind::Press;
        double time = 0;
        /// The control; for type, key and screenshot the text, key name or file.
        std::string control;
        Vector2 from{0, 0};
        Vector2 to{0, 0};
        double duration = 0;
        /// 1-based line in the script.
        int line = 0;
    };

    /// Reads a script; false with `error` ("line N: …") at the first line that does not parse,
    /// and then no command is kept.
    bool parse(const std::string& text, std::string& error);
    /// parse() on a file's text; false with `error` also when the file cannot be read, is not a
    /// regular file (a folder, /dev/zero) or is longer than maxScriptBytes.
    bool load(const std::string& path, std::string& error);
    /// Scripts are hand-written or generated for a run: a megabyte is far more than any needs.
    static constexpr std::size_t maxScriptBytes = 1 << 20;
    /// The commands in the order they run (by time; lines with equal times in file order).
    const std::vector<Command>& commands() const { return _commands; }

    /// Starts the commands due at `now` and moves or lifts the fingers they hold.
    void update(double now, VirtualTouches& touches);
    /// Every command has run and no finger of the script moves or waits to be lifted.
    bool finished() const;

    /// Text, keys and screenshots that came due since the last call, in script order.
    struct Requests {
        std::string typed;
        std::vector<std::string> keys;
        std::vector<std::string> screenshots;
    };
    Requests takeRequests();

private:
    struct Running {
        Command command;
        int finger = -1;
    };
    void begin(const Command& c, VirtualTouches& touches);
    void releaseControl(const std::string& control, VirtualTouches& touches);

    std::vector<Command> _commands;
    std::size_t _next = 0;
    /// Holds and drags in progress.
    std::vector<Running> _running;
    /// Fingers resting at the end of a drag, waiting for `release`.
    std::vector<Running> _resting;
    Requests _requests;
};

} // namespace iw
