/*
 * Keeps the control type and the sensitivity in static members in front of the preference store. A
 * getter reads the store only while its member holds the "not read" value (None or 0), and a
 * setter writes both places. Preferences by name are not cached.
 */
#include "data/GameSettings.h"

#include <array>
#include <utility>

#include "platform/log.h"
#include "platform/prefs.h"

namespace iw {

namespace {

const std::string controlTypeKey = "ControlType";
const std::string sensitivityKey = "sensitivity";

using ControlType = GameSettings::controlType;

// These names are the stored format: renaming one turns a saved setting into an unknown type,
// which getControlType logs and replaces with LRButtons.
constexpr std::array<std::pair<ControlType, const char*>, 4> controlTypeNames = {{
    {ControlType::None, "None"},
    {ControlType::Gyro, "Gyro"},
    {ControlType::LRButtons, "LRButtons"},
    {ControlType::SWheel, "SWheel"},
}};

const char* nameOf(ControlType type) {
    for (const auto& [value, name] : controlTypeNames) {
        if (value == type) return name;
    }
    return "";
}

// The match is exact, including case. On failure `out` is left untouched.
bool parseControlType(const std::string& text, ControlType& out) {
    for (const auto& [value, name] : controlTypeNames) {
        if (text == name) {
            out = value;
            return true;
        }
    }
    return false;
}

} // namespace

GameSettings::controlType GameSettings::getControlType() {
    if (currentControlTypeSetting != controlType::None) return currentControlTypeSetting;
    const std::string stored = PlayerPrefs::getString(controlTypeKey, "");
    controlType parsed = controlType::None;
    if (!stored.empty()) {
        if (parseControlType(stored, parsed)) {
            currentControlTypeSetting = parsed;
            return parsed;
        }
        Debug::log("GameSettings: unknown control type \"" + stored + "\"");
    }
    setControlType(controlType::LRButtons);
    return controlType::LRButtons;
}

void GameSettings::setControlType(controlType value) {
    currentControlTypeSetting = value;
    PlayerPrefs::setString(controlTypeKey, nameOf(value));
}

float GameSettings::sensitivity() {
    if (_sensitivity == 0.0f) _sensitivity = PlayerPrefs::getFloat(sensitivityKey, defaultSensitivity);
    return _sensitivity;
}

void GameSettings::setSensitivity(float value) {
    // A member left at 0 would send every later sensitivity() call back to the store; 0 is
    // therefore kept and stored as 0.001.
    _sensitivity = value == 0.0f ? minSensitivity : value;
    PlayerPrefs::setFloat(sensitivityKey, _sensitivity);
}

void GameSettings::setPreference(const std::string& name, const std::string& value) {
    PlayerPrefs::setString(name, value);
}

std::string GameSettings::getPreference(const std::string& name) { return PlayerPrefs::getString(name, ""); }

} // namespace iw
