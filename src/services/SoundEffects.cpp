/*
 * Routes sound requests to one audio source. The static call goes through the current instance,
 * turns a field name into that scene's clip name, loads the clip and plays it as a one-shot. With
 * no instance, or no audio source on its object, the request is dropped silently.
 */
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
    // A second instance is only reported; it still takes over below.
    if (instance.get()) Debug::log("Multiple instances of SoundEffects!");
    instance = this;
    audioSource = getComponent<AudioSource>();
}

void SoundEffects::onDestroy() {
    // Only the current holder clears the reference, so an older instance destroyed later does not
    // cut off the newer one.
    if (instance.get() == this) instance.reset();
}

void SoundEffects::playSound(const AudioClip* clip) { playSound(clip, 1.0f); }

void SoundEffects::playSound(const AudioClip* clip, float volumeScale) {
    if (AudioSource* source = audioSource.get()) source->playOneShot(clip, volumeScale);
}

void SoundEffects::playSound(const std::string& clipName, float volumeScale) {
    playSound(AudioClip::load(clipName), volumeScale);
}

const std::string& SoundEffects::clipFor(const std::string& sound) const {
    const std::pair<const char*, const std::string*> fields[] = {
        {"checkPointSound", &checkPointSound}, {"deathSound", &deathSound},     {"winSound", &winSound},
        {"pauseSound", &pauseSound},           {"buttonClick", &buttonClick},   {"buttonClick2", &buttonClick2},
        {"buttonClick3", &buttonClick3},       {"buttonClickFail", &buttonClickFail}};
    for (const auto& [name, clip] : fields)
        if (sound == name) return *clip;
    // This hands back the caller's own string, so the argument must outlive the returned
    // reference.
    return sound;
}

void SoundEffects::play(const std::string& sound, float volumeScale) {
    if (SoundEffects* effects = instance.get()) effects->playSound(effects->clipFor(sound), volumeScale);
}

} // namespace iw
