#include "backends/sdl/VirtualControls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace iw {

namespace {

constexpr const char* kYoke = "YokeJoystick";
constexpr const char* kThrottle = "ThrottleBack";
constexpr const char* kLookpad = "Lookpad";
constexpr const char* kUiCamera = "UICamera";
// In UI-plane units (the screen is 1 high): past half the yoke's default reach steers fully; the
// throttle's default travel.
constexpr float kYokeReach = 0.08f;
constexpr float kThrottleTravel = 0.13f;
constexpr float kThrottleRate = 0.8f; // of the travel per second
constexpr float kMargin = 0.005f;
constexpr Vector2 kDefaultPadHalf{0.2f, 0.2f};
// Look-pad drag per frame as a share of the screen's width and height.
constexpr Vector2 kLookStep{0.015f, 0.03f};
constexpr float kPadUse = 0.9f; // of the pad's half size a drag may go
constexpr float kEdgePixels = 10;

bool held(std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (Input::getKey(k)) return true;
    return false;
}

float axis(std::initializer_list<const char*> negative, std::initializer_list<const char*> positive) {
    return (held(positive) ? 1.0f : 0.0f) - (held(negative) ? 1.0f : 0.0f);
}

/// Half the size of the control's box collider on the UI plane (or the fallback).
Vector2 halfExtent(GameObject* go, Vector2 fallback) {
    // By the registered type, so this library does not depend on the physics library.
    const ComponentType* boxType = ComponentRegistry::find("BoxCollider");
    BoxCollider* box = nullptr;
    for (const auto& c : go->components())
        if (boxType && c->isAlive() && c->type().isA(*boxType)) box = static_cast<BoxCollider*>(c.get());
    if (!box) return fallback;
    Vector3 s = box->size() * go->transform()->lossyScale();
    return Vector2(std::abs(s.x), std::abs(s.y)) * 0.5f;
}

Vector2 toScreen(const Camera& cam, const Vector3& world) {
    Vector3 s = cam.worldToScreenPoint(world);
    return Vector2(s.x, s.y);
}

} // namespace

void VirtualControls::press(Finger& f, int id, bool isHeld, const Vector2& screen, std::vector<Touch>& out) {
    Touch t;
    t.fingerId = id;
    if (isHeld) {
        t.phase = !f.down              ? Touch::Phase::Began
                  : screen != f.screen ? Touch::Phase::Moved
                                       : Touch::Phase::Stationary;
        t.position = screen;
        t.deltaPosition = f.down ? screen - f.screen : Vector2(0, 0);
        f.down = true;
        f.screen = screen;
        out.push_back(t);
    } else if (f.down) {
        t.phase = Touch::Phase::Ended;
        t.position = f.screen;
        f.down = false;
        out.push_back(t);
    }
}

std::vector<Touch> VirtualControls::update(float dt) {
    std::vector<Touch> out;
    GameObject* camObject = GameObject::find(kUiCamera);
    Camera* cam = camObject ? camObject->getComponent<Camera>() : nullptr;
    if (!cam) {
        _yoke.down = _throttle.down = _look.down = false;
        return out;
    }

    if (GameObject* yoke = GameObject::find(kYoke)) {
        float steer = axis({"a", "left"}, {"d", "right"});
        float reach = std::min(kYokeReach, halfExtent(yoke, Vector2(kYokeReach + kMargin)).x - kMargin);
        Vector3 at = yoke->transform()->position() + Vector3(steer * reach, 0, 0);
        press(_yoke, kFirstFingerId, steer != 0, toScreen(*cam, at), out);
    }

    if (GameObject* strip = GameObject::find(kThrottle)) {
        float push = axis({"s", "down"}, {"w", "up"});
        if (push != 0) _throttleLevel = Mathf::clamp(_throttleLevel + push * kThrottleRate * dt, -1.0f, 1.0f);
        float travel =
            std::min(kThrottleTravel, halfExtent(strip, Vector2(kThrottleTravel + kMargin)).y - kMargin);
        Vector3 at = strip->transform()->position() + Vector3(0, _throttleLevel * travel, 0);
        press(_throttle, kFirstFingerId + 1, push != 0, toScreen(*cam, at), out);
    }

    if (GameObject* pad = GameObject::find(kLookpad)) {
        Vector2 look(axis({"j"}, {"l"}), axis({"k"}, {"i"}));
        bool dragging = look != Vector2(0, 0) && !_lookRestart;
        _lookRestart = false;
        Vector2 centre = toScreen(*cam, pad->transform()->position());
        Vector2 half = halfExtent(pad, kDefaultPadHalf);
        Vector2 halfPixels = toScreen(*cam, pad->transform()->position() + Vector3(half, 0)) - centre;
        if (!_look.down)
            _lookOffset = Vector2(0, 0);
        else if (dragging)
            _lookOffset += look * kLookStep * Vector2(Screen::width(), Screen::height());
        // Past the pad's edge, or the screen's, the finger lifts and comes down at the centre again.
        Vector2 room(std::min(std::abs(halfPixels.x) * kPadUse,
                              std::min(centre.x, Screen::width() - centre.x) - kEdgePixels),
                     std::min(std::abs(halfPixels.y) * kPadUse,
                              std::min(centre.y, Screen::height() - centre.y) - kEdgePixels));
        if (std::abs(_lookOffset.x) > room.x || std::abs(_lookOffset.y) > room.y) {
            dragging = false;
            _lookRestart = true;
        }
        press(_look, kFirstFingerId + 2, dragging, centre + _lookOffset, out);
    }
    return out;
}

} // namespace iw
