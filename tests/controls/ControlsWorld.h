#pragma once
// A test world for the touch controls: the game test world with real Bullet physics for the UI
// raycast, the control types, an orthographic "UICamera" one unit behind the UI plane (at
// `uiOrigin`), an input manager, and touches given in UI-plane points or screen pixels.
#include <string>
#include <utility>
#include <vector>

#include "controls/InputManager.h"
#include "controls/register_controls_types.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/GameTestWorld.h"

namespace iw::test {

class ControlsWorld : public GameTestWorld {
public:
    static constexpr int screenWidth = 1280;
    static constexpr int screenHeight = 720;

    explicit ControlsWorld(const Vector3& uiOrigin = Vector3(0, 0, 0))
        : GameTestWorld({.physics = true}), origin(uiOrigin) {
        registerControlsTypes();
        Screen::setSize(screenWidth, screenHeight);
        Input::setFrameTouches({});
        InputManager::refreshButtonValues();

        GameObject* cameraObject = GameObject::create(InputManager::uiCameraName);
        cameraObject->transform()->setPosition(origin + Vector3(0, 0, -1));
        camera = cameraObject->addComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 0.5f;
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 10;
        manager = GameObject::create("Input")->addComponent<InputManager>();
    }
    ~ControlsWorld() override { Input::setFrameTouches({}); }

    /// A touch area named `name` on the layer "UI" centred on UI-plane point `centre`; `depth`
    /// behind the plane (larger is further from the camera).
    GameObject* control(const std::string& name, const Vector2& centre, const Vector2& size, float depth = 0,
                        const std::string& layer = "UI") {
        GameObject* object = onLayer(name, layer);
        object->transform()->setPosition(origin + Vector3(centre, depth));
        object->addComponent<BoxCollider>()->setSize(Vector3(size, 0.05f));
        return object;
    }

    /// The screen pixel of a UI-plane point.
    Vector2 pixel(const Vector2& uiPoint) const {
        Vector3 s = camera->worldToScreenPoint(origin + Vector3(uiPoint, 0));
        return Vector2(s.x, s.y);
    }
    static Touch touchAtPixel(const Vector2& pixel, Touch::Phase phase, int fingerId = 0) {
        Touch t;
        t.fingerId = fingerId;
        t.position = pixel;
        t.phase = phase;
        return t;
    }
    Touch touch(const Vector2& uiPoint, Touch::Phase phase, int fingerId = 0) const {
        return touchAtPixel(pixel(uiPoint), phase, fingerId);
    }
    /// One frame with these touches.
    void frameWith(std::vector<Touch> touches) {
        Input::setFrameTouches(std::move(touches));
        frame();
    }
    /// A finger that begins at `from` and moves to `to` in the next frame.
    void press(const Vector2& from, const Vector2& to) {
        frameWith({touch(from, Touch::Phase::Began)});
        frameWith({touch(to, Touch::Phase::Moved)});
    }

    Vector3 origin;
    Camera* camera = nullptr;
    InputManager* manager = nullptr;
};

} // namespace iw::test
