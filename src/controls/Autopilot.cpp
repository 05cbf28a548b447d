#include "controls/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/ThrottleStickScript.h"
#include "controls/TouchpadScript.h"
#include "controls/VirtualTouches.h"
#include "controls/YokeJoystickScript.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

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
constexpr const char* kEnemyTag = "Enemy";

/// Fighting: enemies within this reach are fought; the bot circles them at the orbit distance.
constexpr float kFightReach = 1100.0f;
constexpr float kOrbitDistance = 280.0f;
/// Aiming: the yaw rate asked of the view per degree of error, its limit, and the camera's turn
/// per unit of look input and second (the game camera's rotation speed).
constexpr float kAimGain = 3.0f;
constexpr float kMaxAimRate = 60.0f;
constexpr float kCameraDegreesPerInput = 5.0f;
/// A look-pad drag across the whole screen width in one frame gives this much look input.
constexpr float kInputPerScreenWidth = 1000.0f;
/// The aim finger is lifted and put down again before it leaves the pad.
constexpr float kAimReach = 1.2f;
/// Fire when the view is this close to the target, and within each weapon's reach.
constexpr float kFireAngle = 6.0f;
struct FireRule {
    const char* button;
    float reach;
    float interval;
};
constexpr FireRule kFireRules[] = {{"Shoot_Gun", 900.0f, 0.6f},
                                   {"Release_Rocket", 900.0f, 4.0f},
                                   {"Release_SelfGuidedTorpedo", 700.0f, 3.0f},
                                   {"Release_Torpedo", 600.0f, 2.5f}};

Vector3 flat(const Vector3& v) { return Vectors::normalized(Vector3(v.x, 0, v.z)); }

// The layer names come from the project file, read once before any game code runs.
int landMask() {
    static const int mask = LayerMask::getMask({"Terrain", "Default"});
    return mask;
}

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
    for (int* finger : {&_throttleFinger, &_yokeFinger, &_lookFinger, &_aimFinger}) {
        touches.release(*finger);
        *finger = -1;
    }
    liftTaps(touches);
}

int Autopilot::taps(const std::string& button) const {
    auto it = _taps.find(button);
    return it == _taps.end() ? 0 : it->second;
}

void Autopilot::liftTaps(VirtualTouches& touches) {
    for (int finger : _tapFingers)
        touches.release(finger);
    _tapFingers.clear();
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
    // A tap is down for one frame.
    liftTaps(touches);
    _tappedThisFrame = false;
    Rigidbody* body = vehicle->gameObject()->getComponent<Rigidbody>();
    Vector3 velocity = body ? body->velocity() : Vector3(0);
    float speed = glm::length(Vector3(velocity.x, 0, velocity.z));

    bool reverse = false;
    float steering = chooseSteering(*vehicle, speed, deltaTime, reverse);
    keepFinger(_throttleFinger, ThrottleStickScript::recordName,
               Vector2(0, reverse ? -kThrottleReach : kThrottleReach), touches);
    keepFinger(_yokeFinger, YokeJoystickScript::recordName, Vector2(steering * kYokeReach, 0), touches);
    Transform* target = _target.get();
    if (!target) {
        touches.release(_aimFinger);
        _aimFinger = -1;
        lookAround(deltaTime, touches);
        return;
    }
    touches.release(_lookFinger);
    _lookFinger = -1;
    const float aimError = aim(*target, deltaTime, touches);
    fire(vehicle->position(), *target, aimError, deltaTime, touches);
}

Transform* Autopilot::findTarget(const Vector3& position) {
    if (Transform* kept = _target.get();
        isLivingEnemy(kept) && Vectors::distance(kept->position(), position) < kFightReach)
        return kept;
    _target = nearestEnemy(position, kFightReach);
    return _target.get();
}

bool Autopilot::isLivingEnemy(Transform* t) {
    return t && t->gameObject()->activeInHierarchy() && t->gameObject()->compareTag(kEnemyTag);
}

Transform* Autopilot::nearestEnemy(const Vector3& position, float reach) {
    Transform* nearest = nullptr;
    float best = reach;
    for (GameObject* enemy : GameObject::findGameObjectsWithTag(kEnemyTag)) {
        const float d = Vectors::distance(enemy->transform()->position(), position);
        if (d < best) {
            best = d;
            nearest = enemy->transform();
        }
    }
    return nearest;
}

void Autopilot::fightGoal(const Vector3& position, const Transform& target) {
    // Head for the point on the orbit a quarter turn ahead of where the bot is.
    Vector3 away = flat(position - target.position());
    if (glm::dot(away, away) < 1e-6f) away = Vec3::forward;
    const Vector3 side = Rotations::angleAxis(90.0f * _orbitSide, Vec3::up) * away;
    _goal = target.position() + (away + side) * (kOrbitDistance * 0.7071f);
    _goal.y = 0;
    _goalAge = 0;
}

float Autopilot::aim(const Transform& target, float deltaTime, VirtualTouches& touches) {
    Camera* camera = Camera::main();
    if (!camera) return 180.0f;
    const Transform* eye = camera->transform();
    const float error =
        Vectors::signedAngle(flat(eye->forward()), flat(target.position() - eye->position()), Vec3::up);
    // The yaw rate wanted, as look input, as a drag per frame across the pad.
    const float rate = Mathf::clamp(error * kAimGain, -kMaxAimRate, kMaxAimRate);
    const float input = rate / kCameraDegreesPerInput;
    const float aspect =
        static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    const float step = input * aspect / kInputPerScreenWidth;
    const bool reachesEdge = std::abs(_aimX + step) > kAimReach;
    if (!touches.isDown(_aimFinger) || reachesEdge) {
        touches.release(_aimFinger);
        _aimFinger = -1;
        // A new finger goes down where it has room to slide the way the view must turn; never in
        // the frame of a tap, so that the tap is the press the HUD sees.
        if (!_tappedThisFrame) {
            _aimX = step > 0 ? -kAimReach * 0.5f : kAimReach * 0.5f;
            _aimFinger = touches.press(TouchpadScript::recordName, Vector2(_aimX, 0));
        }
        return error;
    }
    _aimX += step;
    touches.moveTo(_aimFinger, Vector2(_aimX, 0));
    (void)deltaTime;
    return error;
}

void Autopilot::fire(const Vector3& position, const Transform& target, float aimError, float deltaTime,
                     VirtualTouches& touches) {
    for (auto& [button, since] : _sinceTap)
        since += deltaTime;
    if (std::abs(aimError) > kFireAngle || _tappedThisFrame || !touches.isDown(_aimFinger)) return;
    const float distance = Vectors::distance(position, target.position());
    for (const FireRule& rule : kFireRules) {
        auto [it, fresh] = _sinceTap.try_emplace(rule.button, rule.interval);
        if (distance > rule.reach || it->second < rule.interval) continue;
        GameObject* button = GameObject::find(rule.button);
        if (!button) continue; // not fitted, not bought, or not offered in this view
        // A counter that shows 0 has nothing to fire.
        if (Transform* count = button->transform()->find("Count"))
            if (Text* text = count->gameObject()->getComponent<Text>(); text && text->text == "0") continue;
        const int finger = touches.press(rule.button, Vector2(0, 0));
        if (finger < 0) continue;
        _tapFingers.push_back(finger);
        it->second = 0;
        ++_taps[rule.button];
        _tappedThisFrame = true;
        return; // one press a frame: the HUD acts on one button at a time
    }
}

float Autopilot::chooseSteering(const Transform& vehicle, float speed, float deltaTime, bool& reverse) {
    Vector3 position = vehicle.position();
    Vector3 forward = flat(vehicle.forward());
    if (Transform* target = findTarget(position)) {
        fightGoal(position, *target);
    } else if (Transform* far = nearestEnemy(position, std::numeric_limits<float>::infinity())) {
        // Out of reach: sail for it, as a player follows the arrow, so no battle waits for ever.
        _goal = Vector3(far->position().x, 0, far->position().z);
        _goalAge = 0;
    } else {
        updateGoal(position, forward, deltaTime);
    }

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
