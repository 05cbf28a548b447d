#include "services/ClickSound.h"

#include "controls/InputManager.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "services/SoundEffects.h"

namespace iw {

void ClickSound::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("sound", sound);
}

void ClickSound::update() {
    if (InputManager::clickedButton.empty() || InputManager::clickedButton != gameObject()->name()) return;
    // The button's own source when it has one, else the scene's sound player.
    if (AudioSource* source = getComponent<AudioSource>())
        source->playOneShot(AudioClip::load(sound));
    else
        SoundEffects::play(sound);
}

} // namespace iw
