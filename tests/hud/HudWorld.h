#pragma once
// A test world for the game scene's interface: the controls world (UI camera, input pass, real
// physics for the touch rays) with the interface template UI/GameMenu on the UI plane, the player's
// vehicle, and fingers that tap controls by name through the input pass as a player's would.
#include <string>

#include "controls/ControlsWorld.h"
#include "controls/VirtualTouches.h"
#include "controls/register_camera_types.h"
#include "hud/GameMenuController.h"
#include "hud/HudSounds.h"
#include "hud/register_hud_types.h"
#include "platform/input.h"
#include "platform/resources.h"

namespace iw::test {

class HudWorld : public ControlsWorld {
public:
    static constexpr float uiDepth = -10000.0f;

    explicit HudWorld(GameManager::GameType type, bool withVehicle = true)
        : ControlsWorld(Vector3(0, 0, uiDepth)) {
        GameManager::instance().gameType = type;
        GameManager::instance().timerTime = 0;
        registerCameraTypes();
        registerHudTypes();
        HudSounds::forget();
        if (withVehicle) {
            player = vehicle("Player", Vector3(0, 0, 0));
            GameManager::instance().currentVehicleScript = player;
        }
    }
    ~HudWorld() override { touches.releaseAll(); }

    /// The interface as the game scenes place it.
    GameObject* loadInterface() {
        menuObject = Object::instantiate(Resources::load("UI/GameMenu"), Vector3(0, 0, uiDepth),
                                         Rotations::identity());
        menu = GameMenuController::instance();
        return menuObject;
    }

    /// Frames with the fingers fed to the input pass.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Input::setFrameTouches(touches.nextFrame());
            frame();
        }
    }
    void stepSeconds(double s) { step(static_cast<int>(s / kFrame + 0.5)); }
    /// A tap on the control: down for a frame, then lifted. False when no such control is shown.
    bool tap(const std::string& control) {
        int finger = touches.press(control, Vector2(0, 0));
        if (finger < 0) return false;
        step();
        touches.release(finger);
        step();
        return true;
    }
    static bool shown(const std::string& name) { return GameObject::find(name) != nullptr; }

    VirtualTouches touches;
    WaterVehicleScript* player = nullptr;
    GameObject* menuObject = nullptr;
    GameMenuController* menu = nullptr;
};

} // namespace iw::test
