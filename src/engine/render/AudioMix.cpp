/*
 * Chooses which sounds are heard and hands them to the output. Each update gathers the playing
 * clips of the enabled sources and turns their requests into one-shots, gives every candidate a
 * gain and pan relative to the listener, and lets the loudest have the limited channels. State
 * shared by the whole process carries one-shots and voice ids from one update to the next, and an
 * id seen in the previous update marks a sound that continues instead of starting. All of this
 * also runs with no output set, so the voices and start counts can be read without sound.
 */
#include "engine/render/AudioMix.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/render.h"
#include "platform/time.h"

namespace iw {

namespace {

/// Below this share of maxDistance the far edge fades the sound out to nothing.
constexpr float kEdgeFade = 0.25f;

// Holds its own copy of the source's settings, so the sound can finish after the source is gone.
struct OneShot {
    long id;
    const AudioClip* clip;
    float volume;
    Ref<AudioSource> source;
    Vector3 position;
    bool spatial;
    float minDistance, maxDistance;
    // In unscaled time. One-shots play at pitch 1, so this is the start plus the clip's length.
    double endsAt;
};

struct Playback {
    unsigned long playCount;
    long id;
};

struct Candidate {
    AudioVoice voice;
    int oneShot; // index into oneShots, −1 for a source's own clip
};

struct MixState {
    AudioOutput* output = nullptr;
    std::vector<OneShot> oneShots;
    std::unordered_map<int, Playback> playbacks; // by source instance id
    // Ids of the voices in the previous update; decides what counts as a start and what may go on
    // sounding during a pause.
    std::unordered_set<long> submitted;
    std::vector<AudioVoice> voices;
    std::map<std::string, int> starts;
    // Source playbacks and one-shots draw from the same counter, so their ids never collide.
    // reset() leaves it running, so old ids do not come back.
    long nextId = 1;
};

MixState& state() {
    static MixState s;
    return s;
}

struct Listener {
    Vector3 position{0, 0, 0};
    Quaternion orientation{1, 0, 0, 0};
};

// Without a main camera the listener stands unrotated at the origin.
Listener currentListener() {
    Listener l;
    if (Camera* cam = Camera::main()) {
        l.position = cam->transform()->position();
        l.orientation = cam->transform()->rotation();
    }
    return l;
}

void placeVoice(AudioVoice& v, const Vector3& position, bool spatial, float minD, float maxD,
                const Listener& l) {
    if (!spatial) return;
    // The clip's reach stretches both distances: with a reach of 2, distances of 5 and 50 act as
    // 10 and 100.
    const float reach = v.clip ? v.clip->reach : 1.0f;
    v.gain *= AudioMix::attenuation(Vectors::distance(position, l.position), minD * reach, maxD * reach);
    v.pan = AudioMix::panFor(position, l.position, l.orientation);
}

long playbackId(MixState& s, AudioSource& src) {
    auto [it, fresh] = s.playbacks.try_emplace(src.getInstanceID(), Playback{src.playCount(), 0});
    // The 0 of a fresh entry is replaced at once. A source keeps its id while its play count stays
    // the same, so calling play() again makes it a new voice.
    if (fresh || it->second.playCount != src.playCount()) it->second = {src.playCount(), s.nextId++};
    return it->second.id;
}

void collectSources(MixState& s, std::vector<Candidate>& out, const Listener& l, bool paused, double now) {
    std::unordered_set<int> playing;
    const float master = AudioListener::volume();
    for (AudioSource* src : AudioSource::allSources()) {
        const Vector3 position = src->transform()->position();
        if (const AudioClip* clip = src->clip(); clip && src->isPlaying()) {
            playing.insert(src->getInstanceID());
            AudioVoice v{playbackId(s, *src), clip, src->volume * master, 0, src->pitch, src->loop};
            placeVoice(v, position, src->spatial, src->minDistance, src->maxDistance, l);
            out.push_back({v, -1});
        }
        // Requests are taken whether or not the source's own clip is playing.
        for (const AudioSource::Request& r : src->pendingRequests()) {
            if (!r.clip || paused) continue; // nothing new starts while the output is paused
            s.oneShots.push_back({s.nextId++, r.clip, r.volume, Ref<AudioSource>(src), position, src->spatial,
                                  src->minDistance, src->maxDistance, now + r.clip->length()});
        }
        // Emptied during a pause too, so that one-shots asked for meanwhile are lost instead of
        // all sounding when it ends.
        src->pendingRequests().clear();
    }
    // Sources not playing now lose their entry, so one that is paused and resumed comes back with
    // a new id.
    std::erase_if(s.playbacks, [&](const auto& p) { return !playing.count(p.first); });
}

void collectOneShots(MixState& s, std::vector<Candidate>& out, const Listener& l, double now) {
    // Must happen before the loop below: the candidates store positions in this list, and update()
    // relies on them until it has dropped the losers.
    std::erase_if(s.oneShots, [now](const OneShot& o) { return now >= o.endsAt; });
    const float master = AudioListener::volume();
    for (std::size_t i = 0; i < s.oneShots.size(); ++i) {
        OneShot& o = s.oneShots[i];
        // The sound follows its source while that exists, then stays at the last known position.
        if (AudioSource* src = o.source.get()) o.position = src->transform()->position();
        AudioVoice v{o.id, o.clip, o.volume * master, 0, 1, false};
        placeVoice(v, o.position, o.spatial, o.minDistance, o.maxDistance, l);
        out.push_back({v, static_cast<int>(i)});
    }
}

} // namespace

// The output is not owned here; whoever sets it must keep it alive until another or null is set.
void AudioMix::setOutput(AudioOutput* output) { state().output = output; }
AudioOutput* AudioMix::output() { return state().output; }
const std::vector<AudioVoice>& AudioMix::voices() { return state().voices; }

void AudioMix::reset() {
    MixState& s = state();
    s.oneShots.clear();
    s.playbacks.clear();
    s.submitted.clear();
    s.voices.clear();
    s.starts.clear();
}

const std::map<std::string, int>& AudioMix::startCounts() { return state().starts; }

// With distances 2 and 20, a sound at 4 gets 2/4 = 0.5 and no edge fade. At 18 it gets 2/18, times
// an edge of 2/5, about 0.04. For distances of zero or more, the first test also keeps a
// maxDistance of 0 from being divided by.
float AudioMix::attenuation(float distance, float minDistance, float maxDistance) {
    if (distance >= maxDistance) return 0.0f;
    const float near = std::max(minDistance, 0.01f);
    const float rolloff = near / std::max(distance, near);
    const float edge = Mathf::clamp01((maxDistance - distance) / (kEdgeFade * maxDistance));
    return rolloff * edge;
}

float AudioMix::panFor(const Vector3& position, const Vector3& listener, const Quaternion& orientation) {
    // Turns the offset into the listener's own axes, where x is the sideways part. A sound 3 to
    // the side and 4 ahead gives 3/5 = 0.6 of panWidth; one at the listener's position has no
    // direction and stays centred.
    Vector3 local = glm::inverse(orientation) * (position - listener);
    float length = Vectors::magnitude(local);
    if (length < 1e-4f) return 0.0f;
    return std::clamp(local.x / length, -1.0f, 1.0f) * panWidth;
}

void AudioMix::update() {
    MixState& s = state();
    const double now = Time::unscaledTime();
    const bool paused = AudioListener::pause();
    const Listener listener = currentListener();

    std::vector<Candidate> candidates;
    collectSources(s, candidates, listener, paused, now);
    collectOneShots(s, candidates, listener, now);
    // Stable, so equal gains keep the order of collection: source clips before one-shots, and
    // older one-shots before newer ones.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.voice.gain > b.voice.gain; });

    // The loudest voices get the channels; a one-shot that loses its channel is gone for good,
    // a source's own clip comes back when it is loud enough again.
    std::vector<AudioVoice> chosen;
    // Losers are only marked during the walk, because erasing at once would shift the positions
    // the remaining candidates refer to.
    std::vector<bool> dropOneShot(s.oneShots.size(), false);
    for (const Candidate& c : candidates) {
        bool heard = c.voice.gain >= audibleGain && static_cast<int>(chosen.size()) < channelBudget;
        // Paused, what sounded holds its channel and nothing new begins.
        if (paused && !s.submitted.count(c.voice.id)) heard = false;
        if (heard)
            chosen.push_back(c.voice);
        else if (c.oneShot >= 0)
            dropOneShot[static_cast<std::size_t>(c.oneShot)] = true;
    }
    // Runs backwards so that an erase moves only entries already checked.
    for (std::size_t i = s.oneShots.size(); i-- > 0;)
        if (dropOneShot[i]) s.oneShots.erase(s.oneShots.begin() + static_cast<long>(i));

    // Must come before submitted is refilled, while it still holds the previous update's ids. A
    // source's clip that lost its channel and wins it back is counted again.
    for (const AudioVoice& v : chosen)
        if (v.clip && !s.submitted.count(v.id)) ++s.starts[v.clip->name];
    s.voices = std::move(chosen);
    s.submitted.clear();
    for (const AudioVoice& v : s.voices)
        s.submitted.insert(v.id);
    if (s.output) s.output->submit(s.voices, paused);
}

} // namespace iw
