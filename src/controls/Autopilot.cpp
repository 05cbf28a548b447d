#include "controls/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "controls/ThrottleStickScript.h"
#include "controls/TouchpadScript.h"
#include "controls/VirtualTouches.h"
#include "controls/YokeJoystickScript.h"
#include "platform/physics.h"

namespace iw {

namespace {

/// Finger offsets on the controls (UI-plane units): past the lever's top, and the yoke's reach at
/// which it steers fully (it steers proportionally up to half of it).
constexpr float kThrottleReach = 0.14f;
constexpr float kYokeReach = 0.1f;

/// The goal wanders within this distance of where the vehicle first was; a new one is chosen
/// when the vehicle gets this close to it, or after this long.
constexpr float kWanderRadius = 450.0f;
constexpr float kGoalReached = 70.0f;
/// A goal this near but this far off the bow has been passed: circling back for it could orbit it
/// for ever inside the turning circle, so a new one is chosen.
constexpr float kGoalPassedDistance = 250.0f;
constexpr float kGoalPassedAngle = 75.0f;
constexpr float kGoalMaxAge = 80.0f;
constexpr int kGoalTries = 12;
/// A goal this close to land (or on it) is not taken.
constexpr float kGoalLandMargin = 120.0f;
/// Heading error that gives a full turn of the yoke. Within kOnCourseAngle the yoke is let go;
/// beyond it the bot steers at least kSmallestSteering, past the player's steering dead zone.
constexpr float kFullTurnAngle = 40.0f;
constexpr float kOnCourseAngle = 3.0f;
constexpr float kSmallestSteering = 0.2f;

/// Land probes: rays just under the surface (a shore shelf strands a hull before the beach does),
/// looking ahead as far as this many seconds of sailing, within the limits.
constexpr float kProbeDepth = -1.5f;
constexpr float kProbeSeconds = 9.0f;
constexpr float kMinProbeRange = 70.0f;
constexpr float kMaxProbeRange = 240.0f;
constexpr float kFeelerAngle = 30.0f;
constexpr float kWideFeelerAngle = 65.0f;
/// An evasive turn, once chosen, is kept this long so the bot does not dither.
constexpr float kEvadeCommit = 2.5f;

/// Aground: almost still with land this close ahead for this long; then back off for a while.
constexpr float kStuckSpeed = 0.6f;
constexpr float kStuckLandDistance = 60.0f;
constexpr float kStuckAfter = 4.0f;
constexpr float kReverseFor = 5.0f;

/// Looking around: a drag across the look pad every so often.
constexpr float kLookWaitMin = 5.0f;
constexpr float kLookWaitMax = 12.0f;
constexpr float kLookDragMin = 0.12f;
constexpr float kLookDragMax = 0.3f;
constexpr float kLookDurationMin = 1.0f;
constexpr float kLookDurationMax = 2.0f;

constexpr const char* kPlayerTag = "Player";

Vector3 flat(const Vector3& v) { return Vectors::normalized(Vector3(v.x, 0, v.z)); }

int landMask() { return LayerMask::getMask({"Terrain", "Default"}); }

} // namespace

Autopilot::Autopilot(unsigned seed) : _random(seed == 0 ? 1 : seed) {}

float Autopilot::uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(_random);
}

Transform* Autopilot::findVehicle() {
    if (Transform* t = _vehicle.get(); t && t->gameObject()->activeInHierarchy()) return t;
    GameObject* player = GameObject::findWithTag(kPlayerTag);
    _vehicle = player ? player->transform() : nullptr;
    return _vehicle.get();
}

void Autopilot::letGo(VirtualTouches& touches) {
    for (int* finger : {&_throttleFinger, &_yokeFinger, &_lookFinger}) {
        touches.release(*finger);
        *finger = -1;
    }
}

void Autopilot::keepFinger(int& finger, const char* control, const Vector2& offset, VirtualTouches& touches) {
    if (touches.isDown(finger)) {
        touches.moveTo(finger, offset);
    } else {
        // A new finger always begins on the control's centre, as a thumb lands on it.
        finger = touches.press(control, Vector2(0, 0));
    }
}

void Autopilot::update(float deltaTime, VirtualTouches& touches) {
    Transform* vehicle = findVehicle();
    if (!vehicle) {
        letGo(touches);
        _hasHome = false;
        return;
    }
    if (deltaTime <= 0) return; // paused: the fingers rest where they are
    Rigidbody* body = vehicle->gameObject()->getComponent<Rigidbody>();
    Vector3 velocity = body ? body->velocity() : Vector3(0);
    float speed = glm::length(Vector3(velocity.x, 0, velocity.z));

    bool reverse = false;
    float steering = chooseSteering(*vehicle, speed, deltaTime, reverse);
    keepFinger(_throttleFinger, ThrottleStickScript::recordName,
               Vector2(0, reverse ? -kThrottleReach : kThrottleReach), touches);
    keepFinger(_yokeFinger, YokeJoystickScript::recordName, Vector2(steering * kYokeReach, 0), touches);
    lookAround(deltaTime, touches);
}

float Autopilot::chooseSteering(const Transform& vehicle, float speed, float deltaTime, bool& reverse) {
    Vector3 position = vehicle.position();
    Vector3 forward = flat(vehicle.forward());
    updateGoal(position, forward, deltaTime);

    float range = Mathf::clamp(speed * kProbeSeconds, kMinProbeRange, kMaxProbeRange);
    Probe p = probe(position, forward, range);

    if (_reverseTime > 0) {
        _reverseTime -= deltaTime;
        reverse = true;
        if (_reverseTime <= 0) _evadeTime = kEvadeCommit * 2;
        return 0;
    }
    bool landClose = std::min({p.ahead, p.left, p.right}) < kStuckLandDistance;
    _stuckTime = speed < kStuckSpeed && landClose ? _stuckTime + deltaTime : 0;
    if (_stuckTime > kStuckAfter) {
        _stuckTime = 0;
        _reverseTime = kReverseFor;
        _evadeSide = p.right >= p.left ? 1.0f : -1.0f;
    }

    if (_evadeTime > 0) {
        _evadeTime -= deltaTime;
        return _evadeSide;
    }
    if (p.ahead < range) {
        // Land ahead: turn hard to the clearer side and keep turning for a while.
        _evadeSide = p.right >= p.left ? 1.0f : -1.0f;
        _evadeTime = kEvadeCommit;
        return _evadeSide;
    }
    float towardsGoal = Vectors::signedAngle(forward, flat(_goal - position), Vec3::up);
    float steering = 0;
    if (std::abs(towardsGoal) > kOnCourseAngle)
        steering = Mathf::sign(towardsGoal) *
                   Mathf::clamp(std::abs(towardsGoal) / kFullTurnAngle, kSmallestSteering, 1.0f);
    // Land off a bow pushes the bow away, the closer the harder.
    steering += 1.0f - p.left / range;
    steering -= 1.0f - p.right / range;
    return Mathf::clamp(steering, -1.0f, 1.0f);
}

void Autopilot::updateGoal(const Vector3& position, const Vector3& forward, float deltaTime) {
    if (!_hasHome) {
        _hasHome = true;
        _home = position;
        _goalAge = kGoalMaxAge; // choose one now
    }
    _goalAge += deltaTime;
    Vector3 toGoal(_goal.x - position.x, 0, _goal.z - position.z);
    float distance = glm::length(toGoal);
    bool passed = distance < kGoalPassedDistance && Vectors::angle(forward, toGoal) > kGoalPassedAngle;
    bool reached = distance < kGoalReached || passed;
    if (!reached && _goalAge < kGoalMaxAge) return;
    _goalAge = 0;
    for (int i = 0; i < kGoalTries; ++i) {
        float angle = uniform(0.0f, 360.0f) * Mathf::Deg2Rad;
        float range = uniform(kGoalPassedDistance, kWanderRadius);
        Vector3 candidate = _home + Vector3(std::sin(angle), 0, std::cos(angle)) * range;
        candidate.y = 0;
        _goal = candidate;
        if (!nearLand(candidate)) return;
    }
    _goal = _home; // only land around: go back where the run began
}

bool Autopilot::nearLand(const Vector3& point) const {
    Vector3 at(point.x, kProbeDepth, point.z);
    return !Physics::overlapSphere(at, kGoalLandMargin, landMask(), QueryTriggerInteraction::Ignore).empty();
}

float Autopilot::clearance(const Vector3& position, const Vector3& forward, float angle, float range) const {
    Vector3 direction = Rotations::angleAxis(angle, Vec3::up) * forward;
    Vector3 origin(position.x, std::min(position.y, kProbeDepth), position.z);
    RaycastHit hit;
    if (!Physics::raycast(origin, direction, hit, range, landMask(), QueryTriggerInteraction::Ignore))
        return range;
    return hit.distance;
}

Autopilot::Probe Autopilot::probe(const Vector3& position, const Vector3& forward, float range) const {
    Probe p;
    p.ahead = clearance(position, forward, 0, range);
    // Each side: the nearer of a narrow feeler at full range and a wide one at half range.
    float half = range * 0.5f;
    p.left = std::min(clearance(position, forward, -kFeelerAngle, range),
                      range * clearance(position, forward, -kWideFeelerAngle, half) / half);
    p.right = std::min(clearance(position, forward, kFeelerAngle, range),
                       range * clearance(position, forward, kWideFeelerAngle, half) / half);
    return p;
}

void Autopilot::lookAround(float deltaTime, VirtualTouches& touches) {
    if (_lookFinger < 0 || !touches.isDown(_lookFinger)) {
        _lookFinger = -1;
        _lookWait -= deltaTime;
        if (_lookWait > 0) return;
        _lookWait = uniform(kLookWaitMin, kLookWaitMax);
        _lookFrom = Vector2(uniform(-0.3f, 0.3f), uniform(-0.05f, 0.15f));
        float sweep = uniform(kLookDragMin, kLookDragMax) * (uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f);
        _lookTo = _lookFrom + Vector2(sweep, uniform(-0.03f, 0.03f));
        _lookDuration = uniform(kLookDurationMin, kLookDurationMax);
        _lookElapsed = 0;
        _lookFinger = touches.press(TouchpadScript::recordName, _lookFrom);
        return;
    }
    _lookElapsed += deltaTime;
    float share = Mathf::clamp01(_lookElapsed / _lookDuration);
    touches.moveTo(_lookFinger, _lookFrom + (_lookTo - _lookFrom) * share);
    if (share >= 1) {
        touches.release(_lookFinger);
        _lookFinger = -1;
    }
}

} // namespace iw
