/*
 * Folds one sample per frame of the vehicle on the same object into a running summary and formats
 * it as JSON. The first sample seeds the extremes and the last pose, so distance and heading
 * change start from zero. Each sample ends by copying the summary into a static shared by all
 * recorders, which is why last() still answers after the component is gone.
 */
#include "vehicles/VehicleStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/text.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
std::optional<VehicleStats::Summary>& lastSummary() {
    static std::optional<VehicleStats::Summary> summary;
    return summary;
}

/// The signed difference b − a of two headings, in (−180, 180].
float headingDelta(float a, float b) {
    // fmod leaves a value between -360 and 360, so one correction is enough: from 350 to 10 gives
    // -340, then 20, and from 10 to 350 gives 340, then -20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

/// An Euler angle in [0, 360) as a deviation from level in [0, 180].
float fromLevel(float degrees) { return std::fabs(degrees > 180.0f ? degrees - 360.0f : degrees); }

std::string withoutCloneSuffix(const std::string& name) {
    static const std::string suffix = "(Clone)";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

std::string number(float v) {
    // JSON has no NaN or infinity; the report stays readable whatever the physics did.
    if (!std::isfinite(v)) return "0";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(v));
    return buffer;
}
} // namespace

void VehicleStats::update() {
    const auto* vehicle = getComponent<WaterVehicleScript>();
    if (!vehicle) return;
    const float health = vehicle->health;
    // speed() is negative when backing; the absolute value lets sternway count towards mean and
    // maximum.
    const float speed = std::fabs(vehicle->speed());
    const float height = vehicle->centerOfMassHeight();
    const Vector3 euler = transform()->eulerAngles();
    const Vector3 position = transform()->position();
    Summary& s = _summary;
    if (s.samples == 0) {
        s.name = withoutCloneSuffix(gameObject()->name());
        // Without this seed the default 0 would stay the minimum for any positive health. Speed,
        // heel and trim need none, as their samples are never below 0.
        s.healthStart = s.healthMin = health;
        s.heightMin = s.heightMax = height;
        _lastPosition = position;
        _lastHeading = euler.y;
    }
    // Adds up the steps between samples, so this is the length of the path, not the straight line
    // from the start.
    s.distance += glm::length(Vector2(position.x - _lastPosition.x, position.z - _lastPosition.z));
    // Summing wrapped steps lets the total pass 360: two full circles to starboard give 720, while
    // equal turns to both sides cancel out.
    s.headingChangeDegrees += headingDelta(_lastHeading, euler.y);
    _lastPosition = position;
    _lastHeading = euler.y;
    ++s.samples;
    s.healthMin = std::min(s.healthMin, health);
    s.healthFinal = health;
    s.speedMax = std::max(s.speedMax, speed);
    s.heightMin = std::min(s.heightMin, height);
    s.heightMax = std::max(s.heightMax, height);
    s.maxHeelDegrees = std::max(s.maxHeelDegrees, fromLevel(euler.z));
    s.maxTrimDegrees = std::max(s.maxTrimDegrees, fromLevel(euler.x));
    // The sums are doubles, so small per-frame amounts are not lost to rounding as the total
    // grows.
    _speedSum += speed;
    _heightSum += height;
    s.speedMean = static_cast<float>(_speedSum / s.samples);
    s.heightMean = static_cast<float>(_heightSum / s.samples);
    lastSummary() = s;
}

// The pointer leads into the shared static, so the values behind it change with the next sample
// taken; copy the summary to keep it.
const VehicleStats::Summary* VehicleStats::last() { return lastSummary() ? &*lastSummary() : nullptr; }

std::string VehicleStats::Summary::toJson() const {
    return "{\"name\": " + TextFormat::jsonQuote(name) + ", \"samples\": " + std::to_string(samples) +
           ", \"health\": {\"start\": " + number(healthStart) + ", \"min\": " + number(healthMin) +
           ", \"final\": " + number(healthFinal) + "}, \"speed\": {\"mean\": " + number(speedMean) +
           ", \"max\": " + number(speedMax) + "}, \"height\": {\"min\": " + number(heightMin) +
           ", \"mean\": " + number(heightMean) + ", \"max\": " + number(heightMax) +
           "}, \"maxHeelDegrees\": " + number(maxHeelDegrees) +
           ", \"maxTrimDegrees\": " + number(maxTrimDegrees) + ", \"distance\": " + number(distance) +
           ", \"headingChangeDegrees\": " + number(headingChangeDegrees) + "}";
}

} // namespace iw
