#pragma once
// A test world for the game's components: the project's layers, the render and vehicle component
// types, optionally real Bullet physics, a game of a chosen kind with the game state, the battle
// rosters and the player's control values reset, analytics events counted in memory, and vehicles
// built in code on their side's layer. Each folder's fixture adds its own types and helpers.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backends/bullet/BulletPhysics.h"
#include "battle/BattleManager.h"
#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "data/Registry.h"
#include "engine/Content.h"
#include "game/GameManager.h"
#include "platform/analytics.h"
#include "platform/render.h"
#include "support/TestWorld.h"
#include "vehicles/WaterVehicleScript.h"
#include "vehicles/register_vehicles_types.h"
#include "weapons/register_weapons_types.h"

namespace iw::test {

/// What a game test world starts with.
struct GameSetup {
    GameManager::GameType gameType = GameManager::GameType::FREE;
    /// The profile's selected vehicle (catalogue index).
    int selectedVehicle = 0;
    /// Real Bullet physics; without it bodies and colliders are components that nothing moves.
    bool physics = false;
};

class GameTestWorld : public TestWorld {
public:
    /// A behaviour type that no factory makes, so that tests attach their own behaviour.
    static constexpr auto noBehaviour = static_cast<WaterVehicleScript::BehaviourType>(99);

    explicit GameTestWorld(const GameSetup& setup) {
        std::vector<std::pair<int, int>> ignoredPairs;
        content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignoredPairs);
        if (setup.physics) world.setPhysics(makeBulletPhysics());
        registerRenderTypes();
        registerVehiclesTypes();
        registerWeaponsTypes();
        AnalyticsService::install(&_counter);
        resetGame(setup.gameType);
        PlayerModel::instance().setSelectedVehicleId(setup.selectedVehicle);
        resetControlValues();
    }
    virtual ~GameTestWorld() {
        world.clear();
        BattleManager::instance().reset();
        GameManager::instance().currentVehicleScript = nullptr;
        AnalyticsService::install(nullptr);
        resetControlValues();
    }

    /// Records events with `service` from now on instead of counting them in memory.
    void recordEventsWith(std::unique_ptr<AnalyticsService> service) {
        _recorder = std::move(service);
        AnalyticsService::install(_recorder.get());
    }
    /// How many times the event has been recorded.
    static int events(const std::string& name) {
        const std::map<std::string, int>& counts = Analytics::eventCounts();
        auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
    static int totalEvents() {
        int n = 0;
        for (const auto& [name, count] : Analytics::eventCounts())
            n += count;
        return n;
    }

    /// An object named `name` on the named layer.
    static GameObject* onLayer(const std::string& name, const std::string& layer) {
        GameObject* object = GameObject::create(name);
        object->setLayer(LayerMask::nameToLayer(layer));
        return object;
    }
    /// An object named "<side> vehicle" on `side`'s layer at `position`, tagged `side` unless `tag`
    /// is given.
    static GameObject* sideObject(const std::string& side, const Vector3& position,
                                  const std::string& tag = "") {
        GameObject* object = onLayer(side + " vehicle", side);
        object->setTag(tag.empty() ? side : tag);
        object->transform()->setPosition(position);
        return object;
    }
    /// A vehicle of `side` that makes no behaviour of its own, on the object vehicleObject builds;
    /// its depth point is that object's "CenterOfMass" child when it has one.
    template <class T = WaterVehicleScript>
    T* vehicle(const std::string& side, const Vector3& position, const std::string& tag = "") {
        GameObject* object = vehicleObject(side, position, tag);
        auto* v = object->addComponent<T>();
        v->behaviourType = noBehaviour;
        v->points.centerOfMass = object->transform()->find("CenterOfMass");
        return v;
    }

protected:
    /// The object a vehicle is built on; a bare side object unless a fixture gives it a hull.
    virtual GameObject* vehicleObject(const std::string& side, const Vector3& position,
                                      const std::string& tag) {
        return sideObject(side, position, tag);
    }

private:
    /// Keeps the count of every event in memory.
    class EventCounter : public AnalyticsService {
    public:
        void trackEvent(const std::string& name) override { ++_counts[name]; }
        const std::map<std::string, int>& eventCounts() const override { return _counts; }

    private:
        std::map<std::string, int> _counts;
    };

    static void resetGame(GameManager::GameType type) {
        BattleManager::instance().reset();
        GameManager& game = GameManager::instance();
        game.gameType = type;
        game.isGameFinished = false;
        game.ending = {};
        game.currentVehicleScript = nullptr;
        game.currentCamera = nullptr;
        game.destroyedEnemyCount = 0;
        // The manager outlives the tests' stores: drop the difficulty cached from another store.
        game.setDifficulty(GameManager::defaultDifficulty);
        Registry::playerCurrentPosition = Vec3::zero;
    }
    static void resetControlValues() {
        InputManager::roll = InputManager::pitch = InputManager::thrust = 0.0f;
        InputManager::lookDirection = Vector2(0.0f, 0.0f);
    }

    EventCounter _counter;
    std::unique_ptr<AnalyticsService> _recorder;
};

} // namespace iw::test
