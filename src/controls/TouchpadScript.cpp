#include "controls/TouchpadScript.h"

#include "controls/InputManager.h"
#include "controls/ShipCameraScript.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/time.h"

namespace iw {

namespace {

constexpr const char* kFailure = "error in lookpad";
/// A drag across the whole screen in one frame gives this raw input.
constexpr float kFullWidthInput = 1000.0f;
constexpr float kFullHeightInput = 300.0f;
constexpr float kMaxLook = 20.0f;
/// Smoothing rates per second: towards the input (follow) and back to rest (decay).
constexpr float kFollowRate = 9.0f;
constexpr float kDecayRate = 10.0f;
constexpr float kZoomDecayRate = 15.0f;
/// In the zoom view the follow rate shrinks with the square of field of view / this.
constexpr float kZoomReferenceFieldOfView = 40.0f;
/// The vertical axis smooths at this multiple of the rates.
constexpr float kVerticalRateFactor = 2.0f;

struct LookRates {
    float follow = kFollowRate;
    float decay = kDecayRate;
};

/// Narrower zoom makes looking slower, by the square of the field-of-view ratio.
LookRates currentRates() {
    LookRates rates;
    ShipCameraScript* shipCamera = ShipCameraScript::instance;
    if (!shipCamera || !shipCamera->isZoomed) return rates;
    Camera* camera = shipCamera->thisCamera.get();
    if (!camera) return rates;
    float ratio = camera->fieldOfView / kZoomReferenceFieldOfView;
    rates.follow = kFollowRate * ratio * ratio;
    rates.decay = kZoomDecayRate;
    return rates;
}

} // namespace

void TouchpadScript::update() { look(); }

void TouchpadScript::look() {
    try {
        if (!lookStep()) Debug::log(kFailure);
    } catch (...) {
        Debug::log(kFailure);
    }
}

bool TouchpadScript::lookStep() {
    const InputTouch* t = InputManager::getTouch(recordName);
    // The previous point lives only while a touch is on the pad: a finger that left it (and may
    // have lifted elsewhere) must not be measured against a thumb that slides on later.
    if (!t) {
        lastTouchPosition = Vec3::zero;
        setInputLookDirection(Vector2(0, 0));
        return true;
    }
    Camera* camera = InputManager::uiCamera.get();
    if (!camera) return false;
    // UI-plane points lie on the camera's own plane, so their screen depth is 0.
    const float planeZ = camera->transform()->position().z;
    auto toScreen = [&](const Vector2& p) { return camera->worldToScreenPoint(Vector3(p, planeZ)); };

    if (t->clickedButtonDown) lastTouchPosition = toScreen(t->clickedButtonPosition);
    if (t->clickedButtonUp) {
        lastTouchPosition = Vec3::zero;
        setInputLookDirection(Vector2(0, 0));
        return true;
    }
    if (!t->clickedHoldedObject) {
        lastTouchPosition = Vec3::zero;
        setInputLookDirection(Vector2(0, 0));
        return true;
    }
    Vector3 c = toScreen(t->clickedHoldedObjectPosition);
    // Without a previous point (a finger that slid onto the pad) the look stays as it is.
    if (lastTouchPosition != Vec3::zero) {
        Vector3 delta = c - lastTouchPosition;
        setInputLookDirection(Vector2(delta.x * kFullWidthInput / static_cast<float>(Screen::width()),
                                      delta.y * kFullHeightInput / static_cast<float>(Screen::height())));
    }
    lastTouchPosition = c;
    return true;
}

void TouchpadScript::setInputLookDirection(const Vector2& n) {
    const LookRates rates = currentRates();
    const float dt = Time::deltaTime();
    Vector2& look = InputManager::lookDirection;
    float rateX = n.x != 0 ? rates.follow : rates.decay;
    float rateY = n.y != 0 ? rates.follow : rates.decay;
    look.x = Mathf::clamp(Mathf::lerp(look.x, n.x, rateX * dt), -kMaxLook, kMaxLook);
    look.y = Mathf::clamp(Mathf::lerp(look.y, n.y, rateY * dt * kVerticalRateFactor), -kMaxLook, kMaxLook);
}

} // namespace iw
