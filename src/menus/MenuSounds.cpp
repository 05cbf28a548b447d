/*
 * Keeps one shared source and the latest clip name for all menu screens.
 */
#include "menus/MenuSounds.h"

namespace iw {

void MenuSounds::play(const std::string& clip) {
    // Stored before the source is checked, so lastPlayed also reports silent requests.
    _last = clip;
    AudioSource* source = _source.get();
    if (!source) return;
    if (const AudioClip* c = AudioClip::load(clip)) source->playOneShot(c);
}

void MenuSounds::setSource(AudioSource* source) { _source = source; }
const std::string& MenuSounds::lastPlayed() { return _last; }
void MenuSounds::forget() { _last.clear(); }

} // namespace iw
