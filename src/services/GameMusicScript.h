#pragma once
// The game scene's own music, heard only while the game is paused: every 29th frame it switches
// its source on when the game clock stands still and off when it runs.
#include "platform/audio.h"
#include "platform/engine.h"

namespace iw {

class GameMusicScript : public Component {
public:
    /// Taken from this object on first use.
    Ref<AudioSource> audioSource;
    int counter = 1;

    static constexpr int checkEvery = 30;

    /// Every frame: counts, and on every multiple of 30 enables the source when paused and
    /// disables it otherwise, and counts again from 1.
    void update() override;
};

} // namespace iw
