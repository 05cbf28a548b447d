// Clip playback: time advances with the scaled frame time; events are messages to the object.
#include <algorithm>
#include <cmath>

#include "platform/fields.h"
#include "platform/render.h"
#include "platform/time.h"

namespace iw {

void Animator::Event::visitFields(FieldVisitor& v) {
    v.field("time", time);
    v.field("method", method);
}

void Animator::Clip::visitFields(FieldVisitor& v) {
    v.field("name", name);
    v.field("length", length);
    v.field("loop", loop);
    v.field("speed", speed);
    v.field("events", events);
    v.field("positionKeys", positionKeys);
    v.field("rotationKeys", rotationKeys);
    v.field("scaleKeys", scaleKeys);
}

void Animator::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("clips", clips);
    v.field("defaultClip", defaultClip);
    v.field("speed", speed);
}

void Animator::start() {
    if (!defaultClip.empty() && _current.empty()) play(defaultClip);
}

const Animator::Clip* Animator::find(const std::string& n) const {
    for (const Clip& c : clips)
        if (c.name == n) return &c;
    return nullptr;
}

Animator::Clip* Animator::clip(const std::string& n) {
    for (Clip& c : clips)
        if (c.name == n) return &c;
    return nullptr;
}

const Animator::Clip* Animator::clip(const std::string& n) const { return find(n); }

bool Animator::begin(const std::string& clipName) {
    if (!find(clipName)) {
        Debug::log("Animator on '" + name() + "': no clip '" + clipName + "'");
        return false;
    }
    _current = clipName;
    _time = 0;
    _passes = 0;
    _finished = false;
    ++_playCount;
    return true;
}

bool Animator::play(const std::string& clipName) {
    if (!begin(clipName)) return false;
    _fadeLength = 0;
    applyPose(*find(clipName));
    return true;
}

bool Animator::crossFade(const std::string& clipName, float fadeLength) {
    if (isPlaying(clipName)) return true;
    const Transform* t = transform();
    Pose from{t->localPosition(), t->localRotation(), t->localScale()};
    if (!begin(clipName)) return false;
    _fadeFrom = from;
    _fadeLength = std::isfinite(fadeLength) ? std::max(0.0f, fadeLength) : 0.0f;
    _fadeElapsed = 0;
    applyPose(*find(clipName));
    return true;
}

void Animator::stop() {
    _current.clear();
    _time = 0;
    _passes = 0;
    _finished = false;
    _fadeLength = 0;
    ++_playCount;
}

float Animator::normalizedTime() const {
    const Clip* c = _current.empty() ? nullptr : find(_current);
    if (!c) return 0;
    if (c->length <= 0) return _finished ? 1.0f : 0.0f;
    return static_cast<float>(_passes) + _time / c->length;
}

float Animator::normalizedTime(const std::string& clipName) const {
    return clipName == _current ? normalizedTime() : 0.0f;
}

namespace {

// Most clips (a propeller's spin, a radar's turn) have neither keys nor events: every frame their
// animator only moves the clip's time on, and these are asked before calling into the pose and
// event steps.
bool hasKeys(const Animator::Clip& clip) {
    return !clip.positionKeys.empty() || !clip.rotationKeys.empty() || !clip.scaleKeys.empty();
}

/// The value of evenly spaced keys at fraction f of the clip.
Vector3 sampleKeys(const std::vector<Vector3>& keys, float f) {
    if (keys.size() == 1) return keys.front();
    float x = std::clamp(f, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
    std::size_t i = std::min(static_cast<std::size_t>(x), keys.size() - 2);
    return glm::mix(keys[i], keys[i + 1], x - static_cast<float>(i));
}

} // namespace

void Animator::applyPose(const Clip& clip) const {
    // A clip without keys (a propeller's, whose spin is its time) has no pose to apply, every frame.
    if (!hasKeys(clip)) return;
    const float f = clip.length > 0 ? _time / clip.length : 1.0f;
    // During a cross-fade the clip's pose is blended in from the pose the fade started from.
    const float w = _fadeLength > 0 ? std::clamp(_fadeElapsed / _fadeLength, 0.0f, 1.0f) : 1.0f;
    Transform* t = transform();
    if (!clip.positionKeys.empty())
        t->setLocalPosition(glm::mix(_fadeFrom.position, sampleKeys(clip.positionKeys, f), w));
    if (!clip.rotationKeys.empty()) {
        const Vector3 e = sampleKeys(clip.rotationKeys, f);
        const Quaternion q = Rotations::euler(e.x, e.y, e.z);
        t->setLocalRotation(w < 1 ? glm::slerp(_fadeFrom.rotation, q, w) : q);
    }
    if (!clip.scaleKeys.empty()) t->setLocalScale(glm::mix(_fadeFrom.scale, sampleKeys(clip.scaleKeys, f), w));
}

void Animator::fireEvents(const Clip& clip, float from, float to, bool includeEnd) {
    if (clip.events.empty()) return; // most clips (propellers, radars) have none, every frame
    // Copy: a receiver may change the clips or play another one.
    std::vector<Event> due;
    for (const Event& e : clip.events)
        if (e.time >= from && (e.time < to || (includeEnd && e.time <= to))) due.push_back(e);
    std::stable_sort(due.begin(), due.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    unsigned long playCount = _playCount;
    auto life = lifeToken();
    for (const Event& e : due) {
        gameObject()->sendMessage(e.method, true);
        if (!life->alive || !isAlive() || playCount != _playCount) return;
    }
}

void Animator::update() {
    if (_current.empty() || _finished) return;
    const Clip* clip = find(_current);
    if (!clip) return stop();
    const float step = Time::deltaTime() * speed * clip->speed;
    if (!std::isfinite(step) || step < 0) return; // clips play forwards only
    if (_fadeLength > 0) {
        _fadeElapsed += step;
        if (_fadeElapsed >= _fadeLength) _fadeLength = 0;
    }
    float from = _time;
    float to = _time + step;
    unsigned long playCount = _playCount;
    if (to < clip->length) {
        _time = to;
        if (hasKeys(*clip)) applyPose(*clip);
        if (!clip->events.empty()) fireEvents(*clip, from, to, false);
        return;
    }
    // The end of the clip was reached: events up to and at the end fire, then it loops or stops.
    _time = clip->loop ? 0.0f : clip->length;
    _finished = !clip->loop;
    applyPose(*clip);
    fireEvents(*clip, from, clip->length, true);
    if (!clip->loop || playCount != _playCount || !isAlive() || clip->length <= 0) return;
    clip = find(_current);
    if (!clip) return;
    // Carry the rest over into the next pass (at most one extra pass per frame).
    float rest = std::min(to - clip->length, clip->length);
    ++_passes;
    _time = rest;
    applyPose(*clip);
    fireEvents(*clip, 0.0f, rest, false);
}

void Animator::setTrigger(const std::string& n) { setBool(n, true); }

void Animator::setBool(const std::string& n, bool v) { setFloat(n, v ? 1.0f : 0.0f); }

bool Animator::getBool(const std::string& n) const {
    for (const auto& [key, value] : _params)
        if (key == n) return value != 0.0f;
    return false;
}

void Animator::setFloat(const std::string& n, float v) {
    for (auto& [key, value] : _params)
        if (key == n) {
            value = v;
            return;
        }
    _params.emplace_back(n, v);
}

} // namespace iw
