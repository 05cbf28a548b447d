/*
 * Merges the fingers of a touch script and an autopilot into one shared VirtualTouches and hands
 * the result to Input once per frame. Typing and key requests take a separate path:
 * takeScriptRequests collects them and applyWithoutWindow plays them into the focused field or as
 * keys.
 */
#include "controls/HeadlessInput.h"

#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw {

bool HeadlessInput::loadScript(const std::string& path, std::string& error) {
    // Loads into a local first, so a failed load leaves the script already in use untouched.
    TouchScript script;
    if (!script.load(path, error)) return false;
    _script = std::move(script);
    return true;
}

void HeadlessInput::enableAutopilot(bool enabled, unsigned seed) {
    // The bot's fingers live in _touches, which outlives the bot, so they are let go before it is
    // destroyed.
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

TouchScript::Requests HeadlessInput::takeScriptRequests() {
    return _script ? _script->takeRequests() : TouchScript::Requests{};
}

void HeadlessInput::applyWithoutWindow(const TouchScript::Requests& requests) {
    if (InputField* field = InputField::focused(); field && !requests.typed.empty())
        field->setText(field->text() + requests.typed);
    for (const std::string& key : requests.keys) {
        // Focus is looked up afresh for each key: after a "return" has closed the field, a
        // following "backspace" goes to Input instead.
        if (InputField* field = InputField::focused(); field && (key == "return" || key == "escape")) {
            field->deactivateInputField();
            continue;
        }
        if (InputField* field = InputField::focused(); field && key == "backspace") {
            std::string t = field->text();
            // Drops the last whole character.
            while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
            // The loop took the continuation bytes and this takes the lead byte: for "é" (C3 A9)
            // first A9, then C3.
            if (!t.empty()) t.pop_back();
            field->setText(t);
            continue;
        }
        Input::setKey(key, true);
        Input::setKey(key, false);
    }
}

} // namespace iw
