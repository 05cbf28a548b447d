#pragma once
// A test world for the vehicles: real Bullet physics, the project's layers, a game of a chosen
// kind, an analytics service that counts events, and small hulls built in code.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backends/bullet/BulletPhysics.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "controls/register_camera_types.h"
#include "data/Registry.h"
#include "engine/Content.h"
#include "game/GameManager.h"
#include "platform/analytics.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/TestWorld.h"
#include "vehicles/ShipScript.h"
#include "vehicles/SubmarineScript.h"
#include "vehicles/WaterVehicleScript.h"
#include "vehicles/register_vehicles_types.h"

namespace iw::test {

class CountingAnalytics : public AnalyticsService {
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

/// A behaviour whose orders the test sets directly.
class OrdersBehaviour : public AbstractBehaviourScript {};

class VehicleWorld : public TestWorld {
public:
    /// A behaviour type no factory makes, so that tests attach their own behaviour.
    static constexpr auto noBehaviour = static_cast<WaterVehicleScript::BehaviourType>(99);
    static constexpr float mass = 1000.0f;
    /// One physics step exactly.
    static constexpr double step = 0.02;
    static constexpr float g = 9.81f;

    explicit VehicleWorld(GameManager::GameType type = GameManager::GameType::BATTLE) {
        registerVehiclesTypes();
        registerRenderTypes();
        // The templates carry the camera mounts; the player's real behaviour stays out of these tests.
        registerCameraTypes();
        WaterVehicleScript::setBehaviourFactory(WaterVehicleScript::BehaviourType::Human, nullptr);
        std::vector<std::pair<int, int>> ignored;
        content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
        world.setPhysics(makeBulletPhysics());
        AnalyticsService::install(&analytics);
        GameManager& game = GameManager::instance();
        game.gameType = type;
        game.currentVehicleScript = nullptr;
        game.destroyedEnemyCount = 0;
        Registry::playerCurrentPosition = Vec3::zero;
    }
    ~VehicleWorld() {
        GameManager::instance().currentVehicleScript = nullptr;
        AnalyticsService::install(nullptr);
    }

    /// A bare object on `side`'s layer (tag = side unless given), with a rigid body and a box hull,
    /// and a "CenterOfMass" child at the origin.
    GameObject* hull(const std::string& side, const Vector3& position, const std::string& tag = "") {
        GameObject* object = GameObject::create(side + " vehicle");
        object->setLayer(LayerMask::nameToLayer(side));
        object->setTag(tag.empty() ? side : tag);
        object->transform()->setPosition(position);
        auto* body = object->addComponent<Rigidbody>();
        body->setMass(mass);
        body->setDrag(0.0f);
        body->setAngularDrag(0.0f);
        object->addComponent<BoxCollider>()->setSize(Vector3(4, 2, 10));
        GameObject* point = GameObject::create("CenterOfMass");
        point->transform()->setParent(object->transform(), false);
        return object;
    }

    template <class T = WaterVehicleScript>
    T* vehicle(const std::string& side, const Vector3& position, const std::string& tag = "") {
        GameObject* object = hull(side, position, tag);
        auto* v = object->addComponent<T>();
        v->behaviourType = noBehaviour;
        v->points.centerOfMass = object->transform()->find("CenterOfMass");
        return v;
    }

    /// Attaches a behaviour whose orders the test sets.
    static OrdersBehaviour* drive(WaterVehicleScript& v, float thrust = 0.0f, float roll = 0.0f,
                                  float pitch = 0.0f) {
        auto* b = v.gameObject()->addComponent<OrdersBehaviour>();
        b->thrust = thrust;
        b->roll = roll;
        b->pitch = pitch;
        v.behaviourScript = b;
        return b;
    }

    /// Runs one frame of exactly one physics step.
    void physicsStep() { world.step(step); }

    CountingAnalytics analytics;
};

} // namespace iw::test
