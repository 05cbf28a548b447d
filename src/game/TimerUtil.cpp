/*
 * Static functions switch the shared time scale and format durations, while each instance runs one
 * countdown held as a single end time. Zero in that field means idle, which is how startTimer,
 * isTimeFinished and reset work together.
 */
#include "game/TimerUtil.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

namespace iw {

namespace {
constexpr float kSecondsPerMinute = 60.0f;
constexpr float kSecondsPerHour = 3600.0f;
constexpr float kLastMinuteWithoutHours = 59.0f;

/// A whole number with a leading "0" below ten.
std::string twoDigits(float value) {
    const std::string digits = std::to_string(static_cast<long>(value));
    return value < 10.0f ? "0" + digits : digits;
}
} // namespace

void TimerUtil::pause() {
    if (Time::timeScale() != 0.0f) Time::setTimeScale(0.0f);
}

void TimerUtil::release() {
    if (Time::timeScale() != 1.0f) Time::setTimeScale(1.0f);
}

// The negated comparison makes a scale that is not a number count as paused too.
bool TimerUtil::paused() { return !(Time::timeScale() > 0.0f); }

std::string TimerUtil::timeToString(float seconds) {
    // fmod keeps the sign of the dividend.
    const float s = std::floor(std::fmod(seconds, kSecondsPerMinute));
    float m = std::max(0.0f, std::floor(seconds / kSecondsPerMinute));
    std::string prefix;
    // For 3725 s the minutes come to 62, so the hour is split off: h = 1, and the remaining 125 s
    // give m = 2.
    if (m > kLastMinuteWithoutHours) {
        const float h = std::floor(seconds / kSecondsPerHour);
        prefix = std::to_string(static_cast<long>(h)) + ":";
        m = std::floor((seconds - h * kSecondsPerHour) / kSecondsPerMinute);
    }
    return prefix + twoDigits(m) + ":" + twoDigits(s);
}

bool TimerUtil::startTimer(float duration) {
    // A countdown that has run out still blocks a new one until isTimeFinished has returned true
    // or reset is called.
    if (timerStopTime != 0.0f) return false;
    timerStopTime = Time::time() + duration;
    return true;
}

bool TimerUtil::isTimeFinished() {
    // The comparison is strict: a countdown of 5 s started at 10 is not yet over at exactly 15.
    if (Time::time() > timerStopTime) {
        timerStopTime = 0.0f;
        return true;
    }
    return false;
}

void TimerUtil::reset() { timerStopTime = 0.0f; }

} // namespace iw
