#pragma once
// The page the game runs in, in the phone build: frames run by the browser's animation frames,
// and the canvas sized to the device's pixels.
#include <functional>

namespace iw::WebPage {

/// Hands the frame loop to the browser: `frame` runs at each animation frame until it returns
/// false, then `finish` runs once. Never returns (the caller's locals stay valid, as the browser's
/// loop goes on where the caller's stack left off).
[[noreturn]] void runFrames(std::function<bool()> frame, std::function<int()> finish);

/// True when this animation frame is due for a game frame that holds `framesPerSecond` on average
/// (0: every animation frame is due). Display frames come at the display's rate; the early ones
/// are skipped.
bool frameDue(int framesPerSecond);

/// Sizes the canvas's drawing buffer to its size on the page × the device pixel ratio, and gives
/// that size to Screen. Call once per frame, after the window's
/// events are read.
void fitCanvas();

} // namespace iw::WebPage
