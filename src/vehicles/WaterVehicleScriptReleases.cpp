// The weapon releases of WaterVehicleScript: aiming torpedoes and rockets, creating them from their
// templates armed with the vehicle's values, ordering the guns to fire, and announcing the local
// player's shots to the other players of an online game.
#include <algorithm>
#include <string>

#include "battle/BattleManager.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "controls/CameraZoom.h"
#include "controls/ShipCameraScript.h"
#include "data/GameSettings.h"
#include "game/GameManager.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "vehicles/WaterVehicleScript.h"
#include "vehicles/WeaponRemoteCalls.h"
#include "weapons/GunScript.h"
#include "weapons/ProjectileLayers.h"
#include "weapons/RocketScript.h"
#include "weapons/TorpedoScript.h"

namespace iw {

namespace {
// Joined directly with the resource name, so the closing slash has to stay: "Torpedos/" and
// "Torpedo" give "Torpedos/Torpedo".
constexpr const char* torpedoFolder = "Torpedos/";
constexpr const char* rocketFolder = "Rockets/";
constexpr const char* defaultRocketName = "Rocket";

// The test is exact, with no tolerance. The torpedo releases read a zero start vector as "no start
// given" and use the vehicle's own position instead.
bool isZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Works on its own copy and does not restore the length: a direction (0.6, -0.8, 0) becomes (0.6,
// 0, 0), of length 0.6. Applied to a position, it moves the point to height 0.
Vector3 level(Vector3 v) {
    v.y = 0.0f;
    return v;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------------------------

Vector3 WaterVehicleScript::getTargetForTorpedo() {
    if (compareTag("Player")) {
        // The hull's own heading serves only while there is no camera.
        Vector3 d = forward();
        if (ShipCameraScript* camera = ShipCameraScript::instance.get()) {
            d = camera->forward();
            // Torpedoes stay level while the player looks from above the water.
            if (!camera->isUnderwater) d.y = 0.0f;
        }
        // The aim point is measured from the vehicle, not from the camera or the tube. With the
        // vehicle at (0, -3, 0) and a view direction of (0.8, -0.6, 0), a camera above water gives
        // (8000, -3, 0), while one under water gives (8000, -6003, 0).
        return position() + torpedoAimDistance * d;
    }
    // The false flag keeps the search from being limited to surface targets, unlike the rocket's.
    // A null result falls through to a point straight ahead.
    if (Transform* enemy = BattleManager::instance().getNearestEnemyTransform(this, false)) return enemy->position();
    return position() + torpedoAimDistance * forward();
}

// May return null; releaseSmartTorpedo then launches a straight runner instead.
Transform* WaterVehicleScript::getTargetForSmartTorpedo() {
    BattleManager& battle = BattleManager::instance();
    return compareTag("Player") ? battle.getTargetEnemyTransformForPlayer(false)
                                : battle.getNearestEnemyTransform(this, false);
}

// A null result makes releaseRocket return false before anything is created.
Transform* WaterVehicleScript::getTargetForRocket() {
    BattleManager& battle = BattleManager::instance();
    return compareTag("Player") ? battle.getTargetEnemyTransformForPlayer(true)
                                : battle.getNearestEnemyTransform(this, true);
}

// Picks a launch point and a direction separately, then moves the point 20 along the direction.
// The direction only offsets the start here; the torpedo's heading is set later, when the release
// turns it towards the aim point.
Vector3 WaterVehicleScript::getTorpedoInitialPosition() {
    const bool player = compareTag("Player");
    ShipCameraScript* camera = ShipCameraScript::instance.get();
    Vector3 launch = position();
    Vector3 direction = forward();
    if (player && camera && CameraZoom::isInZoomedState) {
        launch = camera->transform()->position();
        direction = camera->forward();
        if (!camera->isUnderwater) {
            // Above water both parts are levelled, so the start lies at height 0 whatever the
            // camera's height: a camera at (5, 12, 0) looking along (1, 0, 0) gives (25, 0, 0).
            launch = level(launch);
            direction = level(direction);
        }
        return launch + torpedoStartDistance * direction;
    }
    const auto& tubes = weapons.torpedoGateways;
    if (!tubes.empty()) {
        // The random number is used directly as an index, so its upper bound must be exclusive. A
        // vehicle without tubes, or with an empty reference in the chosen slot, launches from its
        // own position.
        if (Transform* tube = tubes[static_cast<std::size_t>(Random::range(0, static_cast<int>(tubes.size())))].get())
            launch = tube->position();
    }
    if (player) {
        if (camera) direction = camera->forward();
    } else if (AbstractBehaviourScript* behaviour = behaviourScript.get(); behaviour && behaviour->enemyTransform) {
        // Measured from the vehicle's position even when a tube was chosen. A computer vehicle
        // without a current enemy keeps the hull's heading.
        direction = Vectors::normalized(behaviour->enemyTransform->position() - position());
    }
    return launch + torpedoStartDistance * direction;
}

// ---------------------------------------------------------------------------------------------
// Torpedoes
// ---------------------------------------------------------------------------------------------

TorpedoScript* WaterVehicleScript::prepareTorpedo(const std::string& torpedoResourceName) {
    // A missing template has its one line from the resources; nothing is fired.
    const Template* t = Resources::load(torpedoFolder + torpedoResourceName);
    // Callers must test for null and stop, since a failed load is an ordinary outcome here.
    if (!t) return nullptr;
    GameObject* object = Object::instantiate(t);
    if (!object) return nullptr;
    TorpedoScript* torpedo = object->getComponent<TorpedoScript>();
    if (!torpedo) {
        Debug::log(t->path() + ": no TorpedoScript; nothing fired");
        // The instance already exists at this point and nobody else holds it, so it has to be
        // destroyed before giving up.
        Object::destroy(object);
        return nullptr;
    }
    // Multiplies the template's own scale, so differently sized templates keep their proportions
    // to each other.
    object->transform()->setLocalScale(object->transform()->localScale() * weapons.torpedoScaleMultiplier);
    // These values are set while the torpedo is still inactive. The releases activate it only
    // after they have also placed and aimed it.
    torpedo->ignoreLayer = gameObject()->layer();
    torpedo->damage = torpedo->isSmart() ? weapons.smartTorpedoDamage : weapons.torpedoDamage;
    torpedo->ownerId = viewId();
    return torpedo;
}

void WaterVehicleScript::releaseTorpedo() { releaseTorpedo(weapons.defaultTorpedoName); }

void WaterVehicleScript::releaseTorpedo(const std::string& name) {
    // Start and aim point are worked out before the torpedo is created, from the vehicle's state
    // at this moment.
    releaseTorpedo(getTorpedoInitialPosition(), getTargetForTorpedo(), name);
}

void WaterVehicleScript::releaseTorpedo(const Vector3& startPosition, const Vector3& targetPosition,
                                        const std::string& name) {
    TorpedoScript* t = prepareTorpedo(name);
    if (!t) return;
    const Vector3 start = isZero(startPosition) ? position() : startPosition;
    if (t->torpedoBehaviour != TorpedoScript::TorpedoBehaviour::Direction) {
        // A self-guided template named here launches nothing (the computer's sequence does this).
        Object::destroy(t->gameObject());
    } else {
        // The position must be set before lookAt, because the heading is taken from where the
        // torpedo stands. Activation comes last, so the torpedo never runs from the template's
        // position.
        t->transform()->setPosition(start);
        t->damage = weapons.torpedoDamage;
        t->transform()->lookAt(targetPosition);
        t->gameObject()->setActive(true);
    }
    // Sends the start after the zero check, not the raw argument, so that the other side need not
    // resolve it. Vehicles with any tag but "Player" announce nothing.
    if (GameManager::isOnline() && compareTag("Player"))
        WeaponRemoteCalls::send(*this, "remoteTorpedoShootEvent", {start, targetPosition, name});
}

void WaterVehicleScript::releaseSmartTorpedo() {
    const Vector3 start = getTorpedoInitialPosition();
    // The target is chosen once and used both for guidance and for the aim point, so the two
    // cannot disagree.
    Transform* target = getTargetForSmartTorpedo();
    const Vector3 targetPosition = target ? target->position() : getTargetForTorpedo();
    releaseSmartTorpedo(target, start, targetPosition, weapons.smartTorpedoName);
}

void WaterVehicleScript::releaseSmartTorpedo(Transform* target, const Vector3& startPosition,
                                             const Vector3& targetPosition, const std::string& name) {
    TorpedoScript* t = prepareTorpedo(name);
    if (!t) return;
    const Vector3 start = isZero(startPosition) ? position() : startPosition;
    if (t->torpedoBehaviour != TorpedoScript::TorpedoBehaviour::Smart) {
        Object::destroy(t->gameObject());
    } else {
        t->transform()->setPosition(start);
        t->targetTransform = target;
        if (target) {
            t->transform()->lookAt(target->position());
            t->damage = weapons.smartTorpedoDamage;
        } else {
            // No enemy in reach: a straight runner at the aiming point, keeping the self-guided damage.
            t->transform()->lookAt(targetPosition);
            t->torpedoBehaviour = TorpedoScript::TorpedoBehaviour::Direction;
        }
        t->gameObject()->setActive(true);
    }
    if (!GameManager::isOnline() || !compareTag("Player") || !target) return;
    // A pointer means nothing on another machine, so the target travels as its network id. A
    // target without one leaves the shot unannounced.
    if (const std::optional<int> id = WeaponRemoteCalls::networkIdOf(*target))
        WeaponRemoteCalls::send(*this, "remoteSmartRorpedoShootEvent", {*id, start, targetPosition, name});
}

// ---------------------------------------------------------------------------------------------
// Rockets
// ---------------------------------------------------------------------------------------------

bool WaterVehicleScript::releaseRocket() { return releaseRocket(defaultRocketName, getTargetForRocket()); }

bool WaterVehicleScript::releaseRocket(const std::string& name, Transform* armagedonTarget) {
    Transform* launcher = weapons.rocketGetway.get();
    // Both checks come before loading, so a refused shot creates no object that would need
    // clean-up.
    if (!launcher || !armagedonTarget) return false;
    const Template* t = Resources::load(rocketFolder + name);
    if (!t) return false;
    GameObject* object = Object::instantiate(t, launcher->position(), launcher->rotation());
    if (!object) return false;
    RocketScript* rocket = object->getComponent<RocketScript>();
    if (!rocket) {
        Debug::log(t->path() + ": no RocketScript; nothing fired");
        Object::destroy(object);
        return false;
    }
    object->transform()->setLocalScale(object->transform()->localScale() * weapons.rocketScaleMultiplier);
    // The whole hierarchy changes layer, because colliders may sit on child objects; the layer
    // depends on the launching vehicle's own.
    ProjectileLayers::setRecursively(*object, ProjectileLayers::forLauncher(gameObject()->layer()));
    rocket->targetTransform = armagedonTarget;
    rocket->parentPosition = position();
    rocket->damage = weapons.rocketDamage;
    rocket->ignoreLayer = gameObject()->layer();
    rocket->ownerId = viewId();
    // Scales only this rocket's copy. The value in weapons stays as it was, so repeated shots do
    // not compound the multiplier.
    if (GameManager::isOnline()) rocket->damage *= GameSettings::onlineDamageMultiplier;
    object->setActive(true);
    if (GameManager::isOnline() && compareTag("Player"))
        if (const std::optional<int> id = WeaponRemoteCalls::networkIdOf(*armagedonTarget))
            WeaponRemoteCalls::send(*this, "remoteRocketShootEvent", {*id, name});
    // Reports that the rocket was launched, whether or not it could be announced.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Guns
// ---------------------------------------------------------------------------------------------

void WaterVehicleScript::disableUnlistedGuns() {
    int unlisted = 0;
    for (GunScript* gun : getComponentsInChildren<GunScript>(true)) {
        const auto listed = [gun](const Ref<GunScript>& g) { return g.get() == gun; };
        // Empty entries in the list match no gun, so they neither protect a gun nor disturb the
        // comparison.
        if (std::any_of(weapons.guns.begin(), weapons.guns.end(), listed)) continue;
        gun->setEnabled(false);
        ++unlisted;
    }
    if (unlisted > 0)
        Debug::log(gameObject()->name() + ": " + std::to_string(unlisted) +
                   " gun(s) missing from weapons.guns; they will not fire");
}

void WaterVehicleScript::bringPartsIntoSide() {
    const int side = gameObject()->layer();
    const int defaultLayer = LayerMask::nameToLayer("Default");
    // With the vehicle itself on "Default" there is no side layer to hand on.
    if (side == defaultLayer) return;
    for (Collider* part : getComponentsInChildren<Collider>(true)) {
        GameObject* object = part->gameObject();
        // Parts deliberately placed on any other layer keep it. An object with several colliders
        // is changed at the first one and skipped at the rest.
        if (object != gameObject() && object->layer() == defaultLayer) object->setLayer(side);
    }
}

int WaterVehicleScript::shootGun(int index, bool force) {
    // Gun numbers also travel in remote calls, so any value is accepted and one outside the list
    // counts as no shot. The negative test must precede the unsigned cast.
    if (index < 0 || index >= static_cast<int>(weapons.guns.size())) return 0;
    GunScript* gun = weapons.guns[static_cast<std::size_t>(index)].get();
    // An empty slot or a gun that declines ends here, so only accepted shots are announced.
    if (!gun || !gun->startShooting(force)) return 0;
    if (GameManager::isOnline() && compareTag("Player")) {
        WeaponRemoteCalls::send(*this, "remoteShootGunEvent", {index});
        Debug::log("shooting RPC sent to gun: " + std::to_string(index));
    }
    return 1;
}

int WaterVehicleScript::shootGuns(int bulletCount, bool /*force*/) {
    // Every gun is asked unforced, and no more guns fire than shells remain.
    int fired = 0;
    // With five guns, three shells and gun 1 declining, guns 0, 2 and 3 fire and the result is 3.
    // Zero shells fire nothing; a negative count never reaches zero and so sets no limit. The
    // count is a local copy, so the caller has to deduct the returned number itself.
    for (int index = 0; index < static_cast<int>(weapons.guns.size()) && bulletCount != 0; ++index) {
        if (shootGun(index, false) == 1) {
            --bulletCount;
            ++fired;
        }
    }
    return fired;
}

} // namespace iw
