#include "backends/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "platform/input.h"

namespace iw::WebPage {

namespace {
constexpr const char* kCanvas = "#canvas";
// A frame that comes this close to its due time counts as due (display frames are not exact).
constexpr double kEarlyMs = 2.0;
// Behind by more than a frame: start the schedule again instead of rushing to catch up.
constexpr double kResyncFrames = 1.0;
double nextDueMs = 0;

std::function<bool()> runningFrame;
std::function<int()> runningFinish;

bool firstFrame = true;

void tick() {
    if (firstFrame) {
        // For the page's own measurements: when the first frame started, in the page's clock.
        EM_ASM(Module.iwFirstFrameMs = performance.now(););
        firstFrame = false;
    }
    if (runningFrame()) return;
    emscripten_cancel_main_loop();
    runningFinish();
    runningFrame = nullptr;
    runningFinish = nullptr;
}
} // namespace

void runFrames(std::function<bool()> frame, std::function<int()> finish) {
    runningFrame = std::move(frame);
    runningFinish = std::move(finish);
    // 0: at the browser's animation frames; true: the caller's stack is kept as it is.
    emscripten_set_main_loop(tick, 0, true);
    __builtin_unreachable();
}

bool frameDue(int framesPerSecond) {
    const double now = emscripten_get_now();
    if (framesPerSecond <= 0) return true;
    const double period = 1000.0 / framesPerSecond;
    if (now + kEarlyMs < nextDueMs) return false;
    nextDueMs += period;
    if (now > nextDueMs + kResyncFrames * period) nextDueMs = now;
    return true;
}

void fitCanvas() {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
    // Every device pixel: the interface stays sharp; the renderer draws the world at the quality
    // mode's render scale.
    const double scale = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * scale)));
    int current[2] = {0, 0};
    emscripten_get_canvas_element_size(kCanvas, &current[0], &current[1]);
    if (current[0] != width || current[1] != height) emscripten_set_canvas_element_size(kCanvas, width, height);
    // The window's own idea of its size follows the page's; the game draws to the buffer's.
    Screen::setSize(width, height);
}

} // namespace iw::WebPage
