#pragma once
// A game test world that hears: the sound and music components registered, the recorder as the
// audio output, and the audio mix run after every frame as the program runs it.
#include "backends/headless/RecordingAudioOutput.h"
#include "engine/render/AudioMix.h"
#include "game/GameWorld.h"
#include "platform/audio.h"
#include "services/register_services_types.h"

namespace iw::test {

class SoundWorld : public GameWorld {
public:
    SoundWorld() {
        registerServicesTypes();
        AudioMix::reset();
        AudioMix::setOutput(&heard);
        AudioListener::setPause(false);
    }
    ~SoundWorld() override {
        AudioMix::setOutput(nullptr);
        AudioMix::reset();
        AudioListener::setPause(false);
    }
    /// Frames with the audio mix after each.
    void hearFrames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            frame();
            AudioMix::update();
        }
    }
    /// An object with a plain audio source and the component T.
    template <class T> T* withSource(const std::string& name) {
        GameObject* o = GameObject::create(name);
        o->addComponent<AudioSource>();
        return o->addComponent<T>();
    }

    RecordingAudioOutput heard;
};

} // namespace iw::test
