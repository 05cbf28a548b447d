/*
 * Runs a self-renewing timer that creates vehicles: onEnable schedules invokedUpdate, which checks
 * the caps and the player's distance, may call createCharacter, and schedules itself again. A
 * removed vehicle comes back through the handler set by installRemovalHandler to
 * characterRemovedEvent, which lowers the counts, informs BattleManager and restarts the timer.
 * The handler therefore has to be installed before vehicles are removed. One static tally is
 * shared by all spawn points and is cleared by resetTally.
 */
#include "battle/BornScript.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "data/GameSettings.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
// Used as plus and minus 180 degrees, so the drawn heading covers the whole circle.
constexpr float kFullTurn = 180.0f;
constexpr float kNeutralRangeFactor = 2.0f;

bool inBattle() { return GameManager::instance().gameType == GameManager::GameType::BATTLE; }
} // namespace

// The result serves as both tag and layer name. "Enemy" has to match BattleManager::enemySide,
// which is how the rosters tell the sides apart.
const char* BornScript::sideName(VehicleType type) {
    switch (type) {
    case VehicleType::ENEMY:
        return "Enemy";
    case VehicleType::FRIEND:
        return "Friend";
    case VehicleType::NEUTRAL:
        return "Neutral";
    }
    // Reached only by a value outside the enum.
    return "Neutral";
}

BornScript::Tally& BornScript::mutableTally() {
    static Tally tally;
    return tally;
}

const BornScript::Tally& BornScript::tally() { return mutableTally(); }

void BornScript::resetTally() { mutableTally() = {}; }

void BornScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("vehicleType", vehicleType);
    v.field("characters", characters);
    v.field("maxCharactersOnScene", maxCharactersOnScene);
    v.field("bornFrequency", bornFrequency);
}

void BornScript::installRemovalHandler() {
    WaterVehicleScript::setCharacterRemovedHandler(
        [](Component& born, WaterVehicleScript& vehicle, bool destroyed) {
            if (auto* spawnPoint = dynamic_cast<BornScript*>(&born))
                spawnPoint->characterRemovedEvent(vehicle, destroyed);
        });
}

void BornScript::onEnable() {
    // Position and box are read once here; moving the spawn point afterwards does not move where
    // vehicles appear.
    thisPosition = transform()->position();
    if (const BoxCollider* box = getComponent<BoxCollider>())
        bornRadius = Vector2(box->size().x, box->size().z);
    invoke("invokedUpdate", getBornFrequency());
}

float BornScript::getBornFrequency() const {
    // The draw comes first and the clamp second: a range of 3 to 10 passes unchanged, while a
    // range of 1 to 2 always gives 3 seconds.
    return Mathf::clamp(Random::range(bornFrequency.x, bornFrequency.y), minBornDelay, maxBornDelay);
}

bool BornScript::isLocalLimitPassed() const {
    return maxCharactersOnScene > 0 && charactersOnScene >= maxCharactersOnScene;
}

// The two modes count differently. A battle compares vehicles ever created, so losses are not
// replaced; otherwise the live count is used, and each removal makes room for a new vehicle.
bool BornScript::isGlobalLimitPassed() const {
    if (inBattle()) return BattleManager::instance().isLimitPassed(static_cast<int>(vehicleType));
    return GameManager::instance().createdCharactersCount >= GameSettings::maxCharactersCount;
}

// Both bounds are strict. Neutral traffic has no minimum distance, so it may appear close to the
// player, and its outer limit is twice as far.
bool BornScript::isBornPositionInActiveDistance() const {
    const float d = Vectors::distance(thisPosition, Registry::playerCurrentPosition);
    if (vehicleType == VehicleType::NEUTRAL)
        return d < kNeutralRangeFactor * GameSettings::bornPositionMaxFreezeDistance;
    return GameSettings::bornPositionMinFreezeDistance < d && d < GameSettings::bornPositionMaxFreezeDistance;
}

void BornScript::invokedUpdate() {
    ownVehicles = charactersOnScene;
    allVehicles = GameManager::instance().createdCharactersCount;
    if (!isLocalLimitPassed() && !isGlobalLimitPassed() && gameObject()->activeInHierarchy() &&
        (isBornPositionInActiveDistance() || inBattle()))
        createCharacter();
    // Scheduled whether or not a vehicle was created, so a refused attempt only waits for the next
    // draw.
    invoke("invokedUpdate", getBornFrequency());
}

bool BornScript::canSpawn() {
    const char* fault = nullptr;
    // Only a list with no usable template at all is a fault; single null entries are tolerated
    // here and dealt with in createCharacter.
    if (characters.empty() || std::all_of(characters.begin(), characters.end(), [](auto* t) { return !t; }))
        fault = "no vehicle templates";
    else if (!getComponent<BoxCollider>() || bornRadius.x <= 0.0f || bornRadius.y <= 0.0f)
        fault = "no box to spawn in";
    if (!fault) return true;
    if (!_reported) Debug::log(gameObject()->name() + ": spawn point has " + fault + "; it creates nothing");
    _reported = true;
    return false;
}

bool BornScript::createCharacter() {
    if (!canSpawn()) return false;
    const Template* chosen =
        characters[static_cast<std::size_t>(Random::range(0, static_cast<int>(characters.size())))];
    // A null entry was drawn among valid ones: this attempt creates nothing, and a later one draws
    // again.
    if (!chosen) return false;
    // bornRadius is applied to both sides of the center: a box of 20 by 10 gives offsets of up to
    // 20 in x and 10 in z either way, an area of 40 by 20.
    const Vector3 offset(Random::range(-bornRadius.x, bornRadius.x), bornHeight,
                         Random::range(-bornRadius.y, bornRadius.y));
    GameObject* character = Object::instantiate(chosen, thisPosition + offset, Rotations::identity());
    if (!character) return false;
    // Ships and submarines alike: the vehicle core is what every computer vehicle carries.
    WaterVehicleScript* vehicle = character->getComponent<WaterVehicleScript>();
    if (!vehicle) {
        if (_templatesReported.insert(chosen).second)
            Debug::log(gameObject()->name() + ": template " + chosen->path() + " has no vehicle component");
        // Nothing has been counted or registered yet, so destroying the object is all the undoing
        // needed.
        Object::destroy(character);
        return false;
    }
    const std::string side = sideName(vehicleType);
    character->setTag(side);
    // The layer has to be set before vehicleBornEvent, which reads it to choose the roster and the
    // new name.
    character->setLayer(LayerMask::nameToLayer(side));
    changeChildrenLayer(character->layer(), character->transform());
    vehicle->bornScript = this;
    // In a battle, and for neutral traffic, the spawn point's own rotation sets the starting
    // course; other vehicles get a random heading about the vertical axis.
    if (inBattle() || vehicleType == VehicleType::NEUTRAL) {
        character->transform()->setRotation(transform()->rotation());
    } else {
        character->transform()->setRotation(
            Rotations::euler(0.0f, Random::range(-kFullTurn, kFullTurn), 0.0f));
    }
    // Outside a battle the live count covers every computer vehicle, neutral traffic included, so
    // that each removal (which lowers it for every side) has been counted in.
    if (!inBattle()) ++GameManager::instance().createdCharactersCount;
    ++charactersOnScene;
    // Neutral vehicles stay out of the rosters. Their layer is not "Enemy", so registering them
    // would file them as friends.
    if (vehicleType != VehicleType::NEUTRAL)
        BattleManager::instance().vehicleBornEvent(vehicle->getInstanceID(), vehicle);
    countCreated();
    // Activated last, when side, owner, rotation and registration are already in place.
    character->setActive(true);
    return true;
}

void BornScript::characterRemovedEvent(WaterVehicleScript& vehicleScript, bool destroyed) {
    --charactersOnScene;
    const int id = vehicleScript.getInstanceID();
    const std::string layerName = LayerMask::layerToName(vehicleScript.gameObject()->layer());
    if (inBattle()) {
        BattleManager::instance().vehicleDieEvent(id, layerName, destroyed);
    } else {
        // Outside a battle false is passed whatever `destroyed` says, so this call takes the
        // vehicle off its roster without counting an enemy kill. The tally below still gets the
        // real value.
        BattleManager::instance().vehicleDieEvent(id, layerName, false);
        --GameManager::instance().createdCharactersCount;
    }
    countRemoved(destroyed);
    // The pending attempt is cancelled first; otherwise two chains would run, as each
    // invokedUpdate schedules its successor. The removal thus starts a fresh full delay.
    cancelInvoke();
    invoke("invokedUpdate", getBornFrequency());
}

// Leaves the parent's own layer alone; the caller sets that one itself.
void BornScript::changeChildrenLayer(int newLayer, Transform* parent) {
    if (!parent) return;
    for (int i = 0; i < parent->childCount(); ++i) {
        Transform* child = parent->getChild(i);
        child->gameObject()->setLayer(newLayer);
        changeChildrenLayer(newLayer, child);
    }
}

void BornScript::countCreated() {
    Tally& t = mutableTally();
    ++t.created[static_cast<std::size_t>(vehicleType)];
    ++t.alive;
    // mostAlive is a high-water mark over all sides and spawn points together, so it is updated on
    // creation only.
    t.mostAlive = std::max(t.mostAlive, t.alive);
}

void BornScript::countRemoved(bool destroyed) {
    Tally& t = mutableTally();
    ++t.removed[static_cast<std::size_t>(vehicleType)];
    if (destroyed) ++t.destroyed[static_cast<std::size_t>(vehicleType)];
    --t.alive;
}

} // namespace iw
