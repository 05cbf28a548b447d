#pragma once
// A test world for the player's behaviour and the game camera: the game test world with the camera
// types, a free game by default with a chosen vehicle selected, and the zoom switched off.
#include <string>

#include "controls/CameraZoom.h"
#include "controls/ShipCameraScript.h"
#include "controls/register_camera_types.h"
#include "platform/render.h"
#include "support/GameTestWorld.h"

namespace iw::test {

class CameraWorld : public GameTestWorld {
public:
    explicit CameraWorld(GameManager::GameType type = GameManager::GameType::FREE, int vehicleIndex = 0)
        : GameTestWorld({.gameType = type, .selectedVehicle = vehicleIndex}) {
        registerCameraTypes();
        ShipCameraScript::isZooming = false;
        CameraZoom::isZooming = CameraZoom::isInZoomedState = false;
    }

    /// The scene's main camera with the game camera script, at a field of view.
    static ShipCameraScript* mainCamera(float fieldOfView = 60.0f) {
        GameObject* object = GameObject::create("MainCamera");
        object->setTag("MainCamera");
        object->addComponent<Camera>()->fieldOfView = fieldOfView;
        return object->addComponent<ShipCameraScript>();
    }
};

} // namespace iw::test
