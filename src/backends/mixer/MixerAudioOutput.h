#pragma once
// The audio output on SDL2_mixer: one mixing channel per voice, volume and stereo pan set per
// channel, engine loops re-pitched on the audio thread. The game thread only queues changes (a
// few calls per frame); SDL's audio thread does all the mixing.
#include <memory>

#include "engine/render/AudioMix.h"

namespace iw {

class MixerAudioOutput : public AudioOutput {
public:
    MixerAudioOutput();
    ~MixerAudioOutput() override;
    MixerAudioOutput(const MixerAudioOutput&) = delete;
    MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

    /// Opens SDL's audio device (SDL_AUDIODRIVER chooses the driver: dummy, disk…). False, with one
    /// log line, when there is none: the game then plays silent.
    bool open();
    bool isOpen() const;
    void submit(const std::vector<AudioVoice>& voices, bool paused) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace iw
