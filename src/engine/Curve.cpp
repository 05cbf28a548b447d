// Curves: sorted keys, Hermite segments, linear slopes for keys without tangents.
#include "platform/curve.h"

#include <algorithm>
#include <cmath>

namespace iw {

namespace {
// Tangents count only when the key has them, so a stray NaN in unused ones does not reject the
// key.
bool finite(const Curve::Key& k) {
    return std::isfinite(k.time) && std::isfinite(k.value) &&
           (!k.hasTangents || (std::isfinite(k.inTangent) && std::isfinite(k.outTangent)));
}

// Keys at the same time give 0 rather than a division by zero.
float slope(const Curve::Key& a, const Curve::Key& b) {
    const float dt = b.time - a.time;
    return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}
} // namespace

Curve::Curve(std::vector<Key> keys) { setKeys(std::move(keys)); }

Curve Curve::linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return Curve({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

Curve Curve::constant(float value) { return Curve({{0, value}}); }

void Curve::setKeys(std::vector<Key> keys) {
    // Must come before the sort: a NaN time would break the ordering that the sort and the later
    // binary searches rely on.
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const Key& k) { return !finite(k); }), keys.end());
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    _keys = std::move(keys);
}

void Curve::addKey(float time, float value) {
    Key k{time, value};
    if (!finite(k)) return;
    // Lands after keys of equal time, the same order the stable sort in setKeys gives.
    auto at = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const Key& key) { return t < key.time; });
    _keys.insert(at, k);
}

// Without tangents, the last key has no next segment and reuses the slope before it; a lone key is
// flat.
float Curve::outSlope(std::size_t i) const {
    if (_keys[i].hasTangents) return _keys[i].outTangent;
    if (i + 1 < _keys.size()) return slope(_keys[i], _keys[i + 1]);
    return i > 0 ? slope(_keys[i - 1], _keys[i]) : 0.0f;
}

float Curve::inSlope(std::size_t i) const {
    if (_keys[i].hasTangents) return _keys[i].inTangent;
    if (i > 0) return slope(_keys[i - 1], _keys[i]);
    return i + 1 < _keys.size() ? slope(_keys[i], _keys[i + 1]) : 0.0f;
}

float Curve::evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    // Past this line at least one key lies at or before `time`, so `i1 - 1` below cannot wrap.
    if (!(time > _keys.front().time)) return _keys.front().value; // NaN reads as the start
    // The first key after `time`; the segment runs from the key before it.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                 [](float t, const Key& key) { return t < key.time; });
    if (next == _keys.end()) return _keys.back().value;
    const std::size_t i1 = static_cast<std::size_t>(next - _keys.begin());
    const std::size_t i0 = i1 - 1;
    const Key& a = _keys[i0];
    const Key& b = _keys[i1];
    const float dt = b.time - a.time; // > 0: a.time <= time < b.time
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Slopes are per unit of time, so `dt` scales them to the 0..1 segment. Keys (0, 0) and (2, 4)
    // without tangents both get slope 2; at time 0.5, s = 0.25 and the sum is 0.5625 + 0.625 -
    // 0.1875 = 1, on the straight line.
    return h00 * a.value + h10 * dt * outSlope(i0) + h01 * b.value + h11 * dt * inSlope(i1);
}

} // namespace iw
