#pragma once
// A curve of keys that designers set on templates (a blast light's power over the blast's life, a
// size over time), read by game code as a function of one number.
#include <vector>

namespace iw {

/// Keys of (time, value). Between two keys the value follows a cubic Hermite segment through the
/// keys' tangents (slopes, value per unit of time); a key given without tangents takes the slopes
/// of the segments on either side, so a curve of plain keys is a straight line from key to key.
/// Before the first key and after the last the value stays at that key's value; two keys at the
/// same time make a step. An empty curve reads 0.
///
/// In content a curve is an array of keys, each [time, value] or [time, value, inTangent,
/// outTangent]: "LightPower_curve": [[0, 0], [0.05, 1], [1, 0]].
class Curve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        /// Slope arriving at the key and leaving it; used only when hasTangents.
        float inTangent = 0;
        float outTangent = 0;
        bool hasTangents = false;
        bool operator==(const Key&) const = default;
    };

    Curve() = default;
    /// Keys in any order; they are sorted by time (keys of equal time keep their order). Keys with
    /// a number that is not finite are dropped.
    explicit Curve(std::vector<Key> keys);
    /// A straight line from (timeStart, valueStart) to (timeEnd, valueEnd), flat outside.
    static Curve linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// The same value everywhere.
    static Curve constant(float value);

    /// The curve's value at `time`.
    float evaluate(float time) const;
    float operator()(float time) const { return evaluate(time); }

    const std::vector<Key>& keys() const { return _keys; }
    /// Replaces the keys, as the constructor takes them.
    void setKeys(std::vector<Key> keys);
    /// Adds a key without tangents at its place in time.
    void addKey(float time, float value);
    bool empty() const { return _keys.empty(); }
    bool operator==(const Curve&) const = default;

private:
    float outSlope(std::size_t i) const;
    float inSlope(std::size_t i) const;
    std::vector<Key> _keys;
};

} // namespace iw
