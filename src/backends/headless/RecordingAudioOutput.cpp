/*
 * Keeps a log of what each submit would have played. A voice counts as begun when its id was
 * absent from the previous submit, so an id that drops out and returns is logged again; the
 * queries read the log or the latest voices.
 */
#include "backends/headless/RecordingAudioOutput.h"

#include <algorithm>

namespace iw {

void RecordingAudioOutput::submit(const std::vector<AudioVoice>& voices, bool paused) {
    std::vector<long> ids;
    ids.reserve(voices.size());
    for (const AudioVoice& v : voices) {
        ids.push_back(v.id);
        if (std::find(_ids.begin(), _ids.end(), v.id) == _ids.end())
            _starts.push_back({v.clip ? v.clip->name : std::string(), v.gain, v.pan, _frames});
    }
    // Replaced even while paused, so a voice that began during a pause is not logged a second time
    // on resume, although _current stays empty until then.
    _ids = std::move(ids);
    _current = paused ? std::vector<AudioVoice>{} : voices;
    _paused = paused;
    ++_frames;
}

std::map<std::string, int> RecordingAudioOutput::startCounts() const {
    std::map<std::string, int> out;
    for (const Start& s : _starts)
        ++out[s.clip];
    return out;
}

float RecordingAudioOutput::loudness() const {
    float sum = 0;
    for (const AudioVoice& v : _current)
        sum += v.gain;
    return sum;
}

bool RecordingAudioOutput::hears(const std::string& clip) const {
    return std::any_of(_current.begin(), _current.end(),
                       [&](const AudioVoice& v) { return v.clip && v.clip->name == clip; });
}

void RecordingAudioOutput::clear() {
    _starts.clear();
    _current.clear();
    _ids.clear();
    _paused = false;
    _frames = 0;
}

} // namespace iw
