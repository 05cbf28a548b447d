/*
 * Polls the pause state at intervals, not every frame, and uses the source's enabled flag as the
 * music switch.
 */
#include "services/GameMusicScript.h"

#include "game/TimerUtil.h"

namespace iw {

void GameMusicScript::update() {
    ++counter;
    if (counter % checkEvery != 0) return;
    if (!audioSource.get()) audioSource = getComponent<AudioSource>();
    if (AudioSource* source = audioSource.get()) source->setEnabled(TimerUtil::paused());
    counter = 1;
}

} // namespace iw
