/*
 * Maps each quality mode to renderer settings and keeps the chosen mode as text in the preference
 * store. setQualitySettings compares the request with the mode held in memory, pushes a new one to
 * the renderer and lets setCurrentMode update memory and store together. currentMode looks only at
 * the store, so before the first setQualitySettings of a run it can report HIGH while the mode in
 * memory is still NONE.
 */
#include "data/QualityManager.h"

#include <array>
#include <string>
#include <utility>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"

namespace iw {

namespace {

const std::string qualityModeKey = "QualityManager_qualitymode";

using Mode = QualityManager::QualityMode;
using Anisotropic = QualitySettings::AnisotropicFiltering;

// These names are the stored format: after a rename, a value saved under the old name no longer
// parses and currentMode falls back to defaultMode.
constexpr std::array<std::pair<Mode, const char*>, 5> modeNames = {{
    {Mode::NONE, "NONE"},
    {Mode::LOW, "LOW"},
    {Mode::NORMAL, "NORMAL"},
    {Mode::HIGH, "HIGH"},
    {Mode::SUPER, "SUPER"},
}};

const char* nameOf(Mode mode) {
    for (const auto& [value, name] : modeNames) {
        if (value == mode) return name;
    }
    return "";
}

// The match is exact: "HIGH" is found, "high" is not, and on failure out keeps its value.
bool parseMode(const std::string& text, Mode& out) {
    for (const auto& [value, name] : modeNames) {
        if (text == name) {
            out = value;
            return true;
        }
    }
    return false;
}

Anisotropic anisotropicFilteringFor(Mode mode) {
    switch (mode) {
    case Mode::HIGH:
        return Anisotropic::Enable;
    case Mode::SUPER:
        return Anisotropic::ForceEnable;
    default:
        return Anisotropic::Disable;
    }
}

// Pixels per side drawn in each mode: LOW and NORMAL trade sharpness for frame rate.
float renderScaleFor(Mode mode) {
    switch (mode) {
    case Mode::LOW:
        return 0.5f;
    case Mode::NORMAL:
        return 0.75f;
    default:
        return 1.0f;
    }
}

void applyToRenderer(Mode mode) {
    QualitySettings& settings = QualitySettings::current();
    settings.antiAliasing = 0;
    settings.shadows = QualitySettings::Shadows::Disable;
    settings.anisotropicFiltering = anisotropicFilteringFor(mode);
    settings.renderScale = renderScaleFor(mode);
}

} // namespace

QualityManager::QualityMode QualityManager::currentMode() {
    const std::string stored = PlayerPrefs::getString(qualityModeKey, nameOf(defaultMode));
    Mode mode = defaultMode;
    if (!parseMode(stored, mode)) {
        Debug::log("QualityManager: unknown quality mode \"" + stored + "\"");
        return defaultMode;
    }
    return mode;
}

void QualityManager::setCurrentMode(QualityMode mode) {
    _currentMode = mode;
    PlayerPrefs::setString(qualityModeKey, nameOf(mode));
}

void QualityManager::setQualitySettings(QualityMode mode) {
    // A stored mode is not yet applied at startup, when _currentMode is NONE, so the first call
    // with HIGH still reaches the renderer.
    if (mode == _currentMode) return;
    if (mode != QualityMode::NONE) applyToRenderer(mode);
    setCurrentMode(mode);
}

} // namespace iw
