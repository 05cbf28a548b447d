#pragma once
// A test world for the player's behaviour and the game camera: the project's layers, the
// component types, a game of a chosen kind, quiet controls and an analytics service that counts
// events (the game's ending reports its reason there).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleManager.h"
#include "controls/CameraZoom.h"
#include "controls/InputManager.h"
#include "controls/ShipCameraScript.h"
#include "controls/register_camera_types.h"
#include "data/PlayerModel.h"
#include "engine/Content.h"
#include "game/GameManager.h"
#include "platform/analytics.h"
#include "platform/render.h"
#include "support/TestWorld.h"
#include "vehicles/register_vehicles_types.h"

namespace iw::test {

class EventCounter : public AnalyticsService {
public:
    void trackEvent(const std::string& name) override { ++_counts[name]; }
    const std::map<std::string, int>& eventCounts() const override { return _counts; }
    int count(const std::string& name) const {
        auto it = _counts.find(name);
        return it == _counts.end() ? 0 : it->second;
    }

private:
    std::map<std::string, int> _counts;
};

class CameraWorld : public TestWorld {
public:
    explicit CameraWorld(GameManager::GameType type = GameManager::GameType::FREE, int vehicleIndex = 0) {
        std::vector<std::pair<int, int>> ignored;
        content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
        registerRenderTypes();
        registerVehiclesTypes();
        registerCameraTypes();
        AnalyticsService::install(&analytics);
        BattleManager::instance().reset();
        GameManager& game = GameManager::instance();
        game.gameType = type;
        game.isGameFinished = false;
        game.ending = {};
        game.currentVehicleScript = nullptr;
        PlayerModel::instance().setSelectedVehicleId(vehicleIndex);
        InputManager::roll = InputManager::pitch = InputManager::thrust = 0.0f;
        InputManager::lookDirection = {0.0f, 0.0f};
        ShipCameraScript::isZooming = false;
        CameraZoom::isZooming = CameraZoom::isInZoomedState = false;
    }
    ~CameraWorld() {
        world.clear();
        BattleManager::instance().reset();
        GameManager::instance().currentVehicleScript = nullptr;
        AnalyticsService::install(nullptr);
        InputManager::roll = InputManager::pitch = InputManager::thrust = 0.0f;
        InputManager::lookDirection = {0.0f, 0.0f};
    }

    /// An object named `name` on the named layer.
    static GameObject* onLayer(const std::string& name, const std::string& layer) {
        GameObject* object = GameObject::create(name);
        object->setLayer(LayerMask::nameToLayer(layer));
        return object;
    }

    /// The scene's main camera with the game camera script, at a field of view.
    static ShipCameraScript* mainCamera(float fieldOfView = 60.0f) {
        GameObject* object = GameObject::create("MainCamera");
        object->setTag("MainCamera");
        object->addComponent<Camera>()->fieldOfView = fieldOfView;
        return object->addComponent<ShipCameraScript>();
    }

    EventCounter analytics;
};

} // namespace iw::test
