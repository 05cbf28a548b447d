#pragma once
// Engine time. Game time and frame time are scaled by the time scale; time scale 0 stops physics,
// timed calls and game-time waits together.

namespace iw {

namespace detail {
/// The current world's frame time (0 without a world): read inline, it is asked for everywhere.
extern const float* g_deltaTime;
} // namespace detail

class Time {
public:
    /// Scaled seconds of this frame (0 while the time scale is 0).
    static float deltaTime() { return *detail::g_deltaTime; }
    static float unscaledDeltaTime();
    /// Scaled seconds since the world started.
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    /// The physics step: 0.02 s by default. Inside fixedUpdate deltaTime() returns it too.
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float step);
    static float timeScale();
    /// Clamped to be non-negative.
    static void setTimeScale(float scale);
    /// Frames begun since the world started.
    static long frameCount();
    /// Frames per second the frame loop aims at (−1: as fast as possible). 40 in game scenes.
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    /// At most this much game time is stepped by physics in one frame (0.333 s).
    static float maximumDeltaTime();
    /// Wall-clock seconds since the program started.
    static double realtimeSinceStartup();
};

} // namespace iw
