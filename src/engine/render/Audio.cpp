// Sound state: the clip registry, sources and the listener's pause. Headless nothing is heard;
// the mixer backend reads the sources' requests and states.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/World.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/time.h"

namespace iw {

namespace {

// Owns the clips. Each sits behind its own pointer, so the addresses load() hands out survive the
// map growing; they end when add() puts another clip under the same name.
struct ClipRegistry {
    std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips;
    std::unordered_set<std::string> missing; // logged once each
    std::unique_ptr<AudioClip> (*loader)(const std::string&) = nullptr;
};

ClipRegistry& registry() {
    static ClipRegistry r;
    return r;
}

/// One-shots of a source nobody mixes (disabled, no audio output) must not pile up; more than a
/// frame's worth of channels would be dropped by the mix anyway.
constexpr std::size_t kMaxPendingRequests = 64;

struct ListenerState {
    bool paused = false;
    float volume = 1;
};

ListenerState& listener() {
    static ListenerState s;
    return s;
}

} // namespace

const AudioClip* AudioClip::load(const std::string& name) {
    ClipRegistry& r = registry();
    if (auto it = r.clips.find(name); it != r.clips.end()) return it->second.get();
    // A name that failed once is not tried again until add() or setRecipeLoader() forgets the
    // miss. This matters because AudioSource::clip() comes here on every call while it has only a
    // name.
    if (name.empty() || r.missing.count(name)) return nullptr;
    if (r.loader) {
        if (std::unique_ptr<AudioClip> clip = r.loader(name)) {
            // The requested name wins over whatever the loader set, so the key and the clip's name
            // agree; setClip() copies that name into clipName, which must find the same clip
            // again.
            clip->name = name;
            const AudioClip* out = clip.get();
            r.clips[name] = std::move(clip);
            return out;
        }
    }
    r.missing.insert(name);
    Debug::log("AudioClip: no sound '" + name + "'");
    return nullptr;
}

void AudioClip::add(std::unique_ptr<AudioClip> clip) {
    if (!clip) return;
    registry().missing.erase(clip->name);
    std::string name = clip->name;
    registry().clips[name] = std::move(clip);
}

void AudioClip::setRecipeLoader(std::unique_ptr<AudioClip> (*loader)(const std::string& name)) {
    registry().loader = loader;
    // The new loader may know names the old one did not, so they get another try. Clips already
    // loaded stay as they are.
    registry().missing.clear();
}

// ----- Sources ------------------------------------------------------------------------------

void AudioSource::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("clipName", clipName);
    v.field("volume", volume);
    v.field("pitch", pitch);
    v.field("loop", loop);
    v.field("playOnAwake", playOnAwake);
    v.field("spatial", spatial);
    v.field("minDistance", minDistance);
    v.field("maxDistance", maxDistance);
}

namespace {
// Shared by all worlds and kept in the order of enabling; allSources() picks out those of the
// current world.
std::vector<Ref<AudioSource>>& enabledSources() {
    static std::vector<Ref<AudioSource>> list;
    return list;
}
} // namespace

void AudioSource::onEnable() {
    auto& list = enabledSources();
    std::erase_if(list, [](const Ref<AudioSource>& r) { return !r.get(); });
    list.push_back(Ref<AudioSource>(this));
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    std::erase_if(enabledSources(), [this](const Ref<AudioSource>& r) { return !r.get() || r.get() == this; });
    // Disabling ends the playback for good: enabling again starts from the beginning, and only
    // with playOnAwake set. One-shot requests still waiting are kept.
    _playing = false;
    _paused = false;
}

// The pointers are plain ones meant for immediate use. Without a current world the result is
// empty.
std::vector<AudioSource*> AudioSource::allSources() {
    std::vector<AudioSource*> out;
    World* w = World::current();
    for (const Ref<AudioSource>& r : enabledSources())
        if (AudioSource* s = r.get();
            s && s->isAlive() && w && &s->gameObject()->world() == w && s->isActiveAndEnabled())
            out.push_back(s);
    return out;
}

// A clip set directly wins over the name. One found by name is not stored in _clip, so a clip
// registered later under that name is picked up at the next call.
const AudioClip* AudioSource::clip() const {
    if (!_clip && !clipName.empty()) return AudioClip::load(clipName);
    return _clip;
}

void AudioSource::setClip(const AudioClip* c) {
    _clip = c;
    clipName = c ? c->name : std::string();
}

// Starts over even when already playing. The raised _playCount is how the mix tells a restart from
// the same playback going on.
void AudioSource::play() {
    _playing = true;
    _paused = false;
    _startedAt = Time::unscaledTime();
    ++_playCount;
}

void AudioSource::pause() {
    if (!_playing || _paused) return;
    _paused = true;
    _pausedAt = Time::unscaledTime();
}

void AudioSource::unPause() {
    if (!_paused) return;
    _paused = false;
    // Moves the start forward by the length of the pause, so that playedSeconds() leaves it out.
    // Started at 10, paused at 12 and resumed at 15, the start becomes 13, and at 16 three seconds
    // have been played.
    _startedAt += Time::unscaledTime() - _pausedAt;
}

void AudioSource::stop() {
    _playing = false;
    _paused = false;
}

float AudioSource::playedSeconds() const {
    double now = _paused ? _pausedAt : Time::unscaledTime();
    return static_cast<float>(now - _startedAt);
}

// Nothing clears _playing when a clip runs out; the end is worked out here from the clock. A 2
// second clip at pitch 2 is over after 1 second. The floor of 0.01 lets a clip with zero or
// negative pitch end too, and a looping source counts as playing even when its clip cannot be
// found.
bool AudioSource::isPlaying() const {
    if (!_playing || _paused) return false;
    if (loop) return true;
    const AudioClip* c = clip();
    if (!c) return false;
    return playedSeconds() * std::max(pitch, 0.01f) < c->length();
}

void AudioSource::playOneShot(const AudioClip* c, float volumeScale) {
    if (!c) return;
    // When full, the oldest request makes room for the new one.
    if (_requests.size() >= kMaxPendingRequests) _requests.erase(_requests.begin());
    // The source's volume is taken at the time of the call; changing it later does not alter this
    // request.
    _requests.push_back({c, volume * volumeScale});
}

// ----- Listener -----------------------------------------------------------------------------

bool AudioListener::pause() { return listener().paused; }
void AudioListener::setPause(bool paused) { listener().paused = paused; }
float AudioListener::volume() { return listener().volume; }
void AudioListener::setVolume(float v) { listener().volume = Mathf::clamp01(v); }

} // namespace iw
