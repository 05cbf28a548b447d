#include "controls/YokeJoystickScript.h"

#include <cmath>

#include "controls/InputManager.h"
#include "platform/fields.h"

namespace iw {

namespace {

constexpr const char* kFailure = "error in joystick";
/// The knob covers this share of its remaining way to the finger (or home) every frame.
constexpr float kKnobFollowRate = 0.1f;
/// Beyond this share of the travel the yoke steers fully.
constexpr float kFullSteeringFrom = 0.5f;

/// The record of the touch that activated the yoke, when it has slid onto another control; the
/// last match in the map's order.
const InputTouch* findFinger(int fingerId) {
    const InputTouch* found = nullptr;
    for (const auto& [name, record] : InputManager::touches)
        if (record.fingerId == fingerId) found = &record;
    return found;
}

Vector2 clampLength(const Vector2& v, float maxLength) {
    float length = glm::length(v);
    return length > maxLength && length > 0 ? v * (maxLength / length) : v;
}

} // namespace

void YokeJoystickScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("maxDistanceFromCenter", maxDistanceFromCenter);
    v.field("stick", stick);
}

void YokeJoystickScript::start() { thisTransform = transform(); }

void YokeJoystickScript::update() {
    try {
        if (!steer()) Debug::log(kFailure);
    } catch (...) {
        Debug::log(kFailure);
    }
}

bool YokeJoystickScript::steer() {
    const InputTouch* t = InputManager::getTouch(recordName);
    // Only a touch that begins on the yoke takes it; sliding onto it does nothing.
    if (t && t->clickedButtonDown) {
        activated = true;
        activeFingerId = t->fingerId;
    }
    if (activated && !InputManager::touches.empty()) {
        // The finger may have left the yoke's area for another control: it still steers.
        InputTouch record = t ? *t : InputTouch{};
        if (!t) {
            const InputTouch* moved = findFinger(activeFingerId);
            if (!moved) {
                // The finger is off every control: let go, but keep the last steering.
                activated = false;
                activeFingerId = 0;
                return true;
            }
            record = *moved;
        }
        if (!followFinger(record.clickedHoldedObjectPosition)) return false;
    } else if (!glideHome()) {
        return false;
    }
    if (InputManager::touches.empty()) {
        activated = false;
        activeFingerId = 0;
    }
    return true;
}

bool YokeJoystickScript::followFinger(const Vector2& fingerPosition) {
    Transform* centre = thisTransform.get();
    Transform* knob = stick.get();
    if (!centre || !knob || !(maxDistanceFromCenter > 0)) return false;
    Vector3 c = centre->position();
    // The 2D offset is limited before its x is used, so a finger high above steers only a little.
    Vector2 d = clampLength(fingerPosition - Vector2(c.x, c.y), maxDistanceFromCenter);

    Vector3 local = knob->localPosition();
    knob->setLocalPosition(Vectors::lerp(local, Vector3(d.x, local.y, local.z), kKnobFollowRate));

    float r = Mathf::clamp(d.x / maxDistanceFromCenter, -1.0f, 1.0f);
    if (std::abs(r) > kFullSteeringFrom) r = Mathf::sign(r);
    InputManager::roll = r;
    return true;
}

bool YokeJoystickScript::glideHome() {
    Transform* knob = stick.get();
    if (!knob) return false;
    knob->setLocalPosition(Vectors::lerp(knob->localPosition(), Vec3::zero, kKnobFollowRate));
    InputManager::roll = 0;
    return true;
}

} // namespace iw
