#include "services/SoundEffects.h"

#include "platform/fields.h"
#include "platform/log.h"

namespace iw {

void SoundEffects::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("checkPointSound", checkPointSound);
    v.field("deathSound", deathSound);
    v.field("winSound", winSound);
    v.field("pauseSound", pauseSound);
    v.field("buttonClick", buttonClick);
    v.field("buttonClick2", buttonClick2);
    v.field("buttonClick3", buttonClick3);
    v.field("buttonClickFail", buttonClickFail);
}

void SoundEffects::awake() {
    if (instance.get()) Debug::log("Multiple instances of SoundEffects!");
    instance = this;
    audioSource = getComponent<AudioSource>();
}

void SoundEffects::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void SoundEffects::playSound(const AudioClip* clip) { playSound(clip, 1.0f); }

void SoundEffects::playSound(const AudioClip* clip, float volumeScale) {
    if (AudioSource* source = audioSource.get()) source->playOneShot(clip, volumeScale);
}

void SoundEffects::playSound(const std::string& clipName, float volumeScale) {
    playSound(AudioClip::load(clipName), volumeScale);
}

void SoundEffects::play(const std::string& clipName, float volumeScale) {
    if (SoundEffects* effects = instance.get()) effects->playSound(clipName, volumeScale);
}

} // namespace iw
