#pragma once
// A test world for the vehicles: the game test world with real Bullet physics, a battle by default,
// and vehicles on small box hulls built in code.
#include <string>

#include "behaviours/AbstractBehaviourScript.h"
#include "controls/register_camera_types.h"
#include "platform/physics.h"
#include "support/GameTestWorld.h"
#include "vehicles/ShipScript.h"
#include "vehicles/SubmarineScript.h"

namespace iw::test {

/// A behaviour whose orders the test sets directly.
class OrdersBehaviour : public AbstractBehaviourScript {};

class VehicleWorld : public GameTestWorld {
public:
    static constexpr float mass = 1000.0f;
    /// One physics step exactly.
    static constexpr double step = 0.02;
    static constexpr float g = 9.81f;

    explicit VehicleWorld(GameManager::GameType type = GameManager::GameType::BATTLE)
        : GameTestWorld({.gameType = type, .physics = true}) {
        // The templates carry the camera mounts; the player's real behaviour stays out of these tests.
        registerCameraTypes();
        WaterVehicleScript::setBehaviourFactory(WaterVehicleScript::BehaviourType::Human, nullptr);
    }

    /// An object on `side`'s layer (tag = side unless given) with a rigid body, a box hull and a
    /// "CenterOfMass" child at the origin.
    GameObject* hull(const std::string& side, const Vector3& position, const std::string& tag = "") {
        GameObject* object = sideObject(side, position, tag);
        auto* body = object->addComponent<Rigidbody>();
        body->setMass(mass);
        body->setDrag(0.0f);
        body->setAngularDrag(0.0f);
        object->addComponent<BoxCollider>()->setSize(Vector3(4, 2, 10));
        GameObject* point = GameObject::create("CenterOfMass");
        point->transform()->setParent(object->transform(), false);
        return object;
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

protected:
    GameObject* vehicleObject(const std::string& side, const Vector3& position,
                              const std::string& tag) override {
        return hull(side, position, tag);
    }
};

} // namespace iw::test
