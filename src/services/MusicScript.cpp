/*
 * Shares one static source: start fills it once, and pause and play act on it from anywhere, doing
 * nothing while it is empty.
 */
#include "services/MusicScript.h"

namespace iw {

void MusicScript::start() {
    if (!audioSource.get()) {
        Object::dontDestroyOnLoad(gameObject());
        audioSource = getComponent<AudioSource>();
    } else {
        Object::destroy(gameObject());
    }
}

void MusicScript::pause() {
    if (AudioSource* source = audioSource.get()) source->pause();
}

void MusicScript::play() {
    AudioSource* source = audioSource.get();
    // A repeated call leaves a running track alone.
    if (!source || source->isPlaying()) return;
    if (source->isPaused())
        source->unPause();
    else
        source->play();
}

} // namespace iw
