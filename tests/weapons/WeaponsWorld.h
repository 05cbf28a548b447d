#pragma once
// A test world for the weapons: real Bullet physics, the project's layer matrix, the weapon and
// camera component types, vehicles with torpedo tubes, launchers and guns built in code, a camera
// for the player's aiming, and a recorder of the online announcements.
#include <string>
#include <vector>

#include "controls/CameraZoom.h"
#include "controls/ShipCameraScript.h"
#include "engine/World.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "vehicles/VehicleWorld.h"
#include "vehicles/WeaponRemoteCalls.h"
#include "weapons/BulletScript.h"
#include "weapons/GunScript.h"
#include "weapons/RocketScript.h"
#include "weapons/TorpedoScript.h"

namespace iw::test {

/// Records the remote calls a vehicle sends, and gives every object named "Networked…" a network id.
class RecordingChannel : public WeaponRemoteCalls::Channel {
public:
    struct Call {
        std::string method;
        std::vector<WeaponRemoteCalls::Argument> arguments;
    };
    std::vector<Call> calls;
    void sendToOthers(WaterVehicleScript&, const std::string& method,
                      const std::vector<WeaponRemoteCalls::Argument>& arguments) override {
        calls.push_back({method, arguments});
    }
    std::optional<int> networkIdOf(const Transform& target) const override {
        if (target.name().rfind("Networked", 0) == 0) return 1000 + target.gameObject()->getInstanceID();
        return std::nullopt;
    }
};

class WeaponsWorld : public VehicleWorld {
public:
    explicit WeaponsWorld(GameManager::GameType type = GameManager::GameType::BATTLE) : VehicleWorld(type) {
        std::vector<std::pair<int, int>> ignoredPairs;
        content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignoredPairs);
        Physics::resetLayerCollisionMatrix();
        for (auto [a, b] : ignoredPairs)
            Physics::ignoreLayerCollision(a, b, true);
        CameraZoom::isInZoomedState = false;
        WeaponRemoteCalls::install(&channel);
    }
    ~WeaponsWorld() override {
        WeaponRemoteCalls::install(nullptr);
        CameraZoom::isInZoomedState = false;
        Physics::resetLayerCollisionMatrix();
    }

    /// A vehicle of `side` registered with the battle manager (the player's as the current vehicle).
    WaterVehicleScript* armed(const std::string& side, const Vector3& position, int tubes = 2) {
        WaterVehicleScript* v = vehicle(side, position, side == "Player" ? "Player" : "");
        // No sea to float on: the hulls hang where they are put.
        v->getComponent<Rigidbody>()->setUseGravity(false);
        for (int i = 0; i < tubes; ++i) {
            GameObject* tube = GameObject::create("TorpedoTube" + std::to_string(i + 1));
            tube->transform()->setParent(v->transform(), false);
            tube->transform()->setLocalPosition(Vector3(2.0f * static_cast<float>(i) - 2.0f, 0.5f, 0.0f));
            v->weapons.torpedoGateways.push_back(tube->transform());
        }
        GameObject* launcher = GameObject::create("RocketLauncher");
        launcher->transform()->setParent(v->transform(), false);
        launcher->transform()->setLocalPosition(Vector3(0, 3, 0));
        launcher->transform()->setLocalRotation(Rotations::euler(-60, 0, 0));
        v->weapons.rocketGetway = launcher->transform();
        v->weapons.torpedoDamage = 40;
        v->weapons.smartTorpedoDamage = 30;
        v->weapons.rocketDamage = 70;
        v->weapons.gunDamage = 6;
        BattleManager& battle = BattleManager::instance();
        if (side == "Player") {
            GameManager::instance().currentVehicleScript = v;
            battle.playerBornEvent(v->getInstanceID(), v);
        } else {
            battle.vehicleBornEvent(v->getInstanceID(), v);
        }
        return v;
    }

    /// A gun on `v` at `local`, its arc `arcDegrees` about the hull's bow, one muzzle 3 ahead, firing
    /// `shell` (a template path) or nothing.
    GunScript* gun(WaterVehicleScript& v, const Vector3& local, float arcDegrees,
                   const std::string& shell = "Shells/Shell_medium") {
        GameObject* object = GameObject::create("Gun");
        object->setActive(false);
        object->transform()->setParent(v.transform(), false);
        object->transform()->setLocalPosition(local);
        GameObject* barrel = GameObject::create("Barrel");
        barrel->transform()->setParent(object->transform(), false);
        barrel->transform()->setLocalPosition(Vector3(0, 1, 0));
        GameObject* muzzle = GameObject::create("Muzzle");
        muzzle->transform()->setParent(barrel->transform(), false);
        muzzle->transform()->setLocalPosition(Vector3(0, 0, 3));
        auto* g = object->addComponent<GunScript>();
        g->barrel = barrel->transform();
        g->barrelOut = {muzzle->transform()};
        g->parentTransform = v.transform();
        g->maxHorizontalRoattionAngle = arcDegrees;
        g->bullet = shell.empty() ? nullptr : Resources::load(shell);
        object->setActive(true);
        v.weapons.guns.push_back(g);
        return g;
    }

    /// The game camera at `position` looking along `forward`.
    ShipCameraScript* camera(const Vector3& position, const Vector3& forward) {
        GameObject* object = GameObject::create("MainCamera");
        object->setTag("MainCamera");
        object->addComponent<Camera>();
        auto* c = object->addComponent<ShipCameraScript>();
        object->transform()->setPosition(position);
        object->transform()->setRotation(Rotations::lookRotation(forward));
        return c;
    }

    template <class T> static std::vector<T*> all() {
        std::vector<T*> out;
        for (GameObject* object : World::current()->allObjects())
            if (object->isAlive())
                for (T* t : object->getComponents<T>()) out.push_back(t);
        return out;
    }

    RecordingChannel channel;
};

} // namespace iw::test
