/*
 * Keeps the mute choice in PlayerPrefs: setMute stores it and pauses or resumes the listener to
 * match, and showButtons reads it back to show only the button that applies.
 */
#include "services/MuteUnmuteWidget.h"

#include "controls/InputManager.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/prefs.h"
#include "services/SoundEffects.h"

namespace iw {

bool MuteUnmuteWidget::mute() { return PlayerPrefs::getInt(mutedKey, 0) == 1; }

void MuteUnmuteWidget::setMute(bool muted) {
    PlayerPrefs::setInt(mutedKey, muted ? 1 : 0);
    AudioListener::setPause(muted);
}

void MuteUnmuteWidget::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("muteButton", muteButton);
    v.field("unmuteButton", unmuteButton);
}

void MuteUnmuteWidget::awake() {
    // Rewrites the stored value so the listener takes on the saved choice; with nothing stored,
    // sound is on.
    setMute(mute());
    showButtons();
}

void MuteUnmuteWidget::update() {
    const std::string& pressed = InputManager::clickedButton;
    if (pressed == muteButtonName) {
        // `pressed` refers to this same string, so it is empty from here on.
        InputManager::clickedButton.clear();
        setMute(true);
        showButtons();
    } else if (pressed == unmuteButtonName) {
        InputManager::clickedButton.clear();
        setMute(false);
        showButtons();
        // Comes after setMute(false), so the listener is no longer paused when the click starts.
        if (SoundEffects* effects = SoundEffects::instance.get()) effects->playSound(effects->buttonClick2);
    }
}

void MuteUnmuteWidget::showButtons() {
    const bool muted = mute();
    if (GameObject* b = muteButton.get()) b->setActive(!muted);
    if (GameObject* b = unmuteButton.get()) b->setActive(muted);
}

} // namespace iw
