#pragma once
// The window on SDL2: a resizable window with a GL context (desktop GL 3.3 core, else GLES 3.0),
// touches, the mouse as one touch, keys (which also work the on-screen yoke, throttle and look
// pad through virtual touches), the window's size as the screen size, and the per-user data folder.
#include <memory>
#include <string>
#include <vector>

namespace iw {

class SdlPlatform {
public:
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    /// Opens the window and makes its GL context current; sets Screen's size. False when there is
    /// no display or no usable context: `error` then says what was asked for and what was found.
    bool open(int width, int height, std::string& error);
    /// Reads the window's events and feeds this frame's touches, keys, mouse and screen size to
    /// Input and Screen. Call once per frame, before the world's frame. Closing the window requests
    /// the end; Escape and the phone's back button are the game's back key ("escape").
    void pollEvents();
    /// Queues typing and key presses as the window's own events, read by the next pollEvents
    /// (scripted runs type through the same path as a keyboard).
    void inject(const std::string& typed, const std::vector<std::string>& keys);
    bool quitRequested() const { return _quit; }
    /// Shows the frame drawn into the back buffer.
    void swap();
    /// The per-user data folder (created when missing).
    std::string prefPath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _quit = false;
};

/// The per-user data folder SDL names for this game ("" when it cannot be made).
std::string sdlPrefPath();

} // namespace iw
