#include "controls/HeadlessInput.h"

#include "platform/input.h"
#include "platform/time.h"

namespace iw {

bool HeadlessInput::loadScript(const std::string& path, std::string& error) {
    TouchScript script;
    if (!script.load(path, error)) return false;
    _script = std::move(script);
    return true;
}

void HeadlessInput::enableAutopilot(bool enabled, unsigned seed) {
    if (!enabled && _autopilot) _autopilot->letGo(_touches);
    _autopilot = enabled ? std::make_unique<Autopilot>(seed) : nullptr;
}

void HeadlessInput::feedFrame() {
    _feeding = _feeding || active();
    if (!_feeding) return;
    // Scripts run on real frames so that they can work the pause menu; the bot plays in game time.
    if (_script) _script->update(Time::unscaledTime(), _touches);
    if (_autopilot) _autopilot->update(Time::deltaTime(), _touches);
    Input::setFrameTouches(_touches.nextFrame());
}

} // namespace iw
