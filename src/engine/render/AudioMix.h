#pragma once
// The audio mix on the game thread: once per frame it turns the enabled audio sources and the
// listener (the main camera) into the voices to be heard, each with its gain and stereo pan, keeps
// the loudest within the channel budget, and hands them to the audio output. The output (the
// SDL_mixer backend, or the recorder of headless runs) only queues them for its own thread: the
// game thread never mixes samples and never waits for the device.
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/math.h"

namespace iw {

/// One sound to be heard now.
struct AudioVoice {
    /// Stays the same for as long as the same playback goes on (a loop, a one-shot's life).
    long id = 0;
    const AudioClip* clip = nullptr;
    /// 0..1: the source's volume × distance fall-off × the listener's volume.
    float gain = 0;
    /// −1 (left) … 1 (right).
    float pan = 0;
    float pitch = 1;
    bool loop = false;
};

/// Where the mixed voices go. Called on the game thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// The voices of this frame (at most AudioMix::channelBudget, loudest first) and the global
    /// pause. A voice whose id is new starts; an id that is gone stops; the others take the new
    /// gain, pan and pitch. Must return at once.
    virtual void submit(const std::vector<AudioVoice>& voices, bool paused) = 0;
};

class AudioMix {
public:
    /// Mixing channels: enough for a battle's guns, explosions and engines; past it the quietest
    /// voices are dropped.
    static constexpr int channelBudget = 32;
    /// Voices quieter than this are not worth a channel.
    static constexpr float audibleGain = 0.002f;
    /// How much of a sound reaches the far ear at the extreme of the pan.
    static constexpr float panWidth = 0.8f;

    /// The output voices go to (null: nothing is heard, the mix still runs).
    static void setOutput(AudioOutput* output);
    static AudioOutput* output();
    /// Once per frame after lateUpdate: reads every enabled source of the current world, takes
    /// their one-shot requests and submits the voices.
    static void update();
    /// The voices submitted last (tests, reports).
    static const std::vector<AudioVoice>& voices();
    /// How many voices of each clip have begun since the last reset (reports).
    static const std::map<std::string, int>& startCounts();
    /// Forgets one-shots still sounding and the counts.
    static void reset();

    /// The gain of a spatial sound at `distance` from the listener (1 up to minDistance).
    static float attenuation(float distance, float minDistance, float maxDistance);
    /// The pan of a sound at `position` for a listener at `listener` turned by `orientation`.
    static float panFor(const Vector3& position, const Vector3& listener, const Quaternion& orientation);
};

} // namespace iw
