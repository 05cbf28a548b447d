#pragma once
// The game clock: pausing and releasing the whole game through the engine's time scale, countdown
// timers in game time (which stands still while the game is paused), and the text form of a
// duration.
#include <string>

namespace iw {

class TimerUtil {
public:
    /// Stops the game: physics, timed calls and game-time waits (time scale 0).
    static void pause();
    /// Lets the game run again (time scale 1).
    static void release();
    /// True while the time scale is not above 0.
    static bool paused();
    /// "mm:ss", with "h:" in front from one hour on (hours unpadded): 75.4 → "01:15", 3725 → "1:02:05".
    static std::string timeToString(float seconds);

    /// Starts a countdown of `duration` seconds of game time; false (nothing changes) while one runs.
    bool startTimer(float duration);
    /// True once the countdown is over, which also stops it; a timer that is not running is finished.
    bool isTimeFinished();
    void reset();

    /// Game time at which the countdown ends; 0 while none runs.
    float timerStopTime = 0.0f;
};

} // namespace iw
