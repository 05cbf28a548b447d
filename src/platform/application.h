#pragma once
// The program as a whole: the game asks it to end (the front end's quit prompt); the program's
// main loop reads the request after the frame and ends the run as if the window were closed.

namespace iw {

class Application {
public:
    /// Asks the program to end after the current frame.
    static void quit() { flag() = true; }
    static bool isQuitRequested() { return flag(); }
    /// Forgets a request (tests).
    static void resetQuitRequest() { flag() = false; }

private:
    static bool& flag() {
        static bool requested = false;
        return requested;
    }
};

} // namespace iw
