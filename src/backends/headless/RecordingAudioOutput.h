#pragma once
// The audio output of headless runs: nothing is played, every voice is recorded, so tests and
// reports can tell what a player would have heard and how loud.
#include <map>
#include <string>
#include <vector>

#include "engine/render/AudioMix.h"

namespace iw {

class RecordingAudioOutput : public AudioOutput {
public:
    /// A voice as it began.
    struct Start {
        std::string clip;
        float gain;
        float pan;
        long frame; // the submit it began in (0-based)
    };

    void submit(const std::vector<AudioVoice>& voices, bool paused) override;

    /// Every voice that began, in order.
    const std::vector<Start>& starts() const { return _starts; }
    /// How many voices of each clip began.
    std::map<std::string, int> startCounts() const;
    /// The voices of the last submit (empty while paused: paused output is silent).
    const std::vector<AudioVoice>& current() const { return _current; }
    bool paused() const { return _paused; }
    long frames() const { return _frames; }
    /// Sum of the gains heard in the last submit (0 while paused).
    float loudness() const;
    /// True when a voice of this clip is heard now.
    bool hears(const std::string& clip) const;
    void clear();

private:
    std::vector<Start> _starts;
    std::vector<AudioVoice> _current;
    std::vector<long> _ids;
    bool _paused = false;
    long _frames = 0;
};

} // namespace iw
