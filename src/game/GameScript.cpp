#include "game/GameScript.h"

#include "battle/BattleManager.h"
#include "data/PlayerModel.h"
#include "data/Registry.h"
#include "data/Vehicle.h"
#include "game/GameManager.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {

/// The start object of a game kind; logged when the scene lacks it.
GameObject* findStart(const std::string& name) {
    GameObject* start = GameObject::find(name);
    if (!start) Debug::log("GameScript: the scene has no start object " + name);
    return start;
}

/// A saved rotation that is not a rotation (a malformed stored text) counts as none.
Quaternion usableRotation(const Quaternion& q) {
    return glm::dot(q, q) > 0.0f ? glm::normalize(q) : Rotations::identity();
}

} // namespace

void GameScript::awake() { GameManager::instance().awakeGame(); }

void GameScript::start() { startCoroutine(startRoutine()); }

void GameScript::onDisable() { stopAllCoroutines(); }

bool GameScript::isReadyInRoom() {
    // The room controller of online play (OnlineBaseController::instance and its isReadyInRoom)
    // releases this wait. Until a scene holds one, no room is ever joined and the wait goes on.
    return false;
}

Routine GameScript::startRoutine() {
    if (GameManager::isOnline()) co_await waitUntil([] { return isReadyInRoom(); });
    loadVehicle();
    if (GameManager::instance().gameType == GameManager::GameType::FREE)
        invokeRepeating("savePosition", savePositionInterval, savePositionInterval);
}

void GameScript::loadVehicle() {
    GameManager& game = GameManager::instance();
    Vehicle* model = game.getCurrentVehicleModel();
    if (!model) {
        Debug::log("GameScript: no vehicle at catalogue index " + std::to_string(game.currentVehicle()));
        return;
    }
    // Online, the vehicle is created through the networking service so that every peer sees it;
    // that service comes with online play, so every game creates its local copy here.
    GameObject* vehicle = Object::instantiate(Resources::load(templateFolder + model->name));
    if (!vehicle) return; // the resources logged the missing template

    vehicle->setTag(playerTag);
    vehicle->setLayer(LayerMask::nameToLayer(playerLayer));
    auto* script = vehicle->getComponent<WaterVehicleScript>();
    if (!script) {
        Debug::log("GameScript: the template " + std::string(templateFolder) + model->name +
                   " has no WaterVehicleScript");
        return;
    }
    script->behaviourType = WaterVehicleScript::BehaviourType::Human;
    game.currentVehicleScript = script;
    BattleManager::instance().playerBornEvent(script->getInstanceID(), script);

    Transform* marker = script->points.centerOfMass.get();
    const float markerHeight = marker ? marker->localPosition().y : 0.0f;
    const float height = startCenterOfMassHeight - markerHeight * vehicle->transform()->localScale().y;
    Vector3 position;
    Quaternion rotation;
    if (startPose(height, position, rotation))
        vehicle->transform()->setPositionAndRotation(position, rotation);

    lastPosition = vehicle->transform()->position();
    // Until the player's behaviour publishes the pose after its first frame, the registry holds the
    // start pose rather than wherever the previous scene left it.
    Registry::playerCurrentPosition = lastPosition;
    Registry::playerCurrentRotation = vehicle->transform()->rotation();

    game.currentVehicleScript = script;
    script->behaviourType = WaterVehicleScript::BehaviourType::Human;
    vehicle->setActive(true);
}

bool GameScript::startPose(float height, Vector3& position, Quaternion& rotation) {
    GameManager::GameType type = GameManager::instance().gameType;
    if (type == GameManager::GameType::BATTLE) {
        GameObject* start = findStart(battleStartName);
        if (!start) return false;
        const Vector3 p = start->transform()->position();
        position = Vector3(p.x, height, p.z);
        rotation = start->transform()->rotation();
        return true;
    }
    if (GameManager::isOnline()) {
        const int n = Random::range(1, onlineStartCount + 1);
        GameObject* start = findStart(onlineStartPrefix + std::to_string(n));
        if (!start) return false;
        const Vector3 p = start->transform()->position();
        const float dx = Random::range(-onlineStartSpread, onlineStartSpread);
        const float dz = Random::range(-onlineStartSpread, onlineStartSpread);
        position = Vector3(p.x + dx, height, p.z + dz);
        rotation = start->transform()->rotation();
        return true;
    }
    PlayerModel& profile = PlayerModel::instance();
    if (profile.position() == Vec3::zero) {
        GameObject* start = findStart(firstStartName);
        if (!start) return false;
        profile.setPosition(start->transform()->position());
        profile.setRotation(start->transform()->rotation());
    }
    const Vector3 saved = profile.position();
    position = Vector3(saved.x, height, saved.z);
    rotation = usableRotation(profile.rotation());
    return true;
}

void GameScript::savePosition() {
    PlayerModel& profile = PlayerModel::instance();
    if (GameManager::instance().gameType == GameManager::GameType::FREE) {
        profile.setPosition(Registry::playerCurrentPosition);
        profile.setRotation(Registry::playerCurrentRotation);
    }
    profile.increaseDistance(Vectors::distance(Registry::playerCurrentPosition, lastPosition));
    lastPosition = Registry::playerCurrentPosition;
}

} // namespace iw
