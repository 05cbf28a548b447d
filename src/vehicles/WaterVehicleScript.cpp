/*
 * Turns the orders of an exchangeable behaviour object into smoothed pitch, roll and thrust, and
 * handles a water vehicle's depth, barriers, damage and removal. Behaviours come from factories
 * registered by type, so a factory must be set before start for that vehicle to get one. Each
 * frame update reads the orders, zeroes the thrust of a frozen vehicle and eases the current
 * values towards them. The depth tests all rest on centerOfMassHeight, with the waterline at 0.
 * explosionDamage lowers health, and destrotSelf runs the death steps and schedules the removal.
 */
#include "vehicles/WaterVehicleScript.h"

#include <cmath>

#include "battle/BattleManager.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "data/GameSettings.h"
#include "data/Registry.h"
#include "data/Vehicle.h"
#include "game/GameManager.h"
#include "hud/PlayerDamageFlashScript.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/time.h"
#include "services/NativeController.h"
#include "vehicles/VehicleStats.h"
#include "vehicles/WakeEffect.h"

namespace iw {

namespace {
// A draw must exceed this, so each axis gets a wave kick in about one call out of ten.
constexpr float waveChance = 0.9f;
constexpr float waveAmplitude = 3.0f;
constexpr float waveRollFactor = 0.2f;
constexpr float wavePitchFactor = 2.0f;
constexpr float percent = 100.0f;

bool layerNamed(int layer, const char* name) { return LayerMask::layerToName(layer) == name; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

void WaterVehicleScript::Points::visitFields(FieldVisitor& v) {
    v.field("centerOfMass", centerOfMass);
    v.field("telecope", telecope);
}

void WaterVehicleScript::SeaVehicleParams::visitFields(FieldVisitor& v) {
    v.field("engine", engine);
    v.field("turnValue", turnValue);
    v.field("reward", reward);
    v.field("enemyFindRadius", enemyFindRadius);
    v.field("recommendedDepth", recommendedDepth);
    v.field("isSubmarin", isSubmarin);
    v.field("engineChangeValue", engineChangeValue);
    v.field("horizontalTurnChangeValue", horizontalTurnChangeValue);
    v.field("verticalTurnChangeValue", verticalTurnChangeValue);
}

void WaterVehicleScript::visitFields(FieldVisitor& v) {
    AbstractWaterObjectScript::visitFields(v);
    v.field("behaviourType", behaviourType);
    v.field("points", points);
    v.field("weapons", weapons);
    v.field("seaVehicleParams", seaVehicleParams);
}

// ---------------------------------------------------------------------------------------------
// Registration points for the behaviours and spawn points of other folders
// ---------------------------------------------------------------------------------------------

std::array<WaterVehicleScript::BehaviourFactory, 4>& WaterVehicleScript::behaviourFactories() {
    // Being local to the function, the array is built on first use, so registration works even
    // from another file's static initialisers. The slot is the numeric value of the type.
    static std::array<BehaviourFactory, 4> factories;
    return factories;
}

void WaterVehicleScript::setBehaviourFactory(BehaviourType type, BehaviourFactory factory) {
    const auto index = static_cast<std::size_t>(type);
    // A type outside the array is ignored, and a second registration for a type replaces the
    // first.
    if (index < behaviourFactories().size()) behaviourFactories()[index] = std::move(factory);
}

WaterVehicleScript::CharacterRemovedHandler& WaterVehicleScript::characterRemovedHandler() {
    // Empty until another part sets it; destrotSelf tests for that before calling.
    static CharacterRemovedHandler handler;
    return handler;
}

void WaterVehicleScript::setCharacterRemovedHandler(CharacterRemovedHandler handler) {
    characterRemovedHandler() = std::move(handler);
}

// ---------------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------------

void WaterVehicleScript::awake() {
    AbstractWaterObjectScript::awake();
    // The networked object comes with online play; until then every vehicle is local.
    networkedObject.reset();
    const float factor = difficultyFactor();
    // A factor of 0 means the weapons keep their own settings, not a difficulty of zero.
    if (factor > 0.0f) weapons.setDifficulty(factor);
    // createBehaviour runs only in start, so this covers just a behaviour that is already in place
    // by now.
    if (behaviourScript) effects.setMotionEffects(behaviourScript->thrust);
    // Every vehicle leaves a wake; a template may bring its own tuned one.
    if (!getComponent<WakeEffect>()) gameObject()->addComponent<WakeEffect>();
}

float WaterVehicleScript::difficultyFactor() const {
    GameManager& game = GameManager::instance();
    // Only vehicles on the Enemy layer in a BATTLE game are scaled by difficulty; the rest get 0,
    // which awake takes as no change.
    if (game.gameType != GameManager::GameType::BATTLE || !layerNamed(gameObject()->layer(), "Enemy"))
        return 0.0f;
    switch (game.difficulty()) {
    case GameManager::Difficulty::EASY:
        return easyFactor;
    case GameManager::Difficulty::MEDIUM:
        return mediumFactor;
    case GameManager::Difficulty::HARD:
        return hardFactor;
    }
    return 0.0f;
}

void WaterVehicleScript::start() {
    AbstractWaterObjectScript::start();
    createBehaviour();
    if (behaviourType == BehaviourType::Human) {
        applyPlayerUpgrades();
        // The report of a run reads the player's vehicle through this recorder.
        if (!getComponent<VehicleStats>()) gameObject()->addComponent<VehicleStats>();
    }
    weapons.initGuns(tag());
    disableUnlistedGuns();
    bringPartsIntoSide();
}

void WaterVehicleScript::createBehaviour() {
    // A value outside the four types quietly leaves the vehicle without a behaviour.
    const auto index = static_cast<std::size_t>(behaviourType);
    // A negative value becomes a huge size_t in the cast, so this one comparison covers both ends.
    if (index >= behaviourFactories().size()) return;
    if (const BehaviourFactory& factory = behaviourFactories()[index]) {
        behaviourScript = factory(*gameObject());
        return;
    }
    // A known type whose behaviour is not part of this build: worth a line for the developer.
    Debug::log(gameObject()->name() + ": no behaviour of type " +
               std::to_string(static_cast<int>(behaviourType)));
}

void WaterVehicleScript::applyPlayerUpgrades() {
    // Set ahead of the model check, so the player gets this radius even when there is no current
    // vehicle model.
    seaVehicleParams.enemyFindRadius = GameSettings::visibilityDistance;
    Vehicle* model = GameManager::instance().getCurrentVehicleModel();
    if (!model) return;
    // An upgrade value of 3 with a difference of 10 gives a factor of 1 + 3 * 10 / 100 = 1.3. The
    // parameters are multiplied in place, so a second call would compound the upgrade.
    seaVehicleParams.engine *= 1.0f + model->engine.value() * GameSettings::engineDifference / percent;
    seaVehicleParams.turnValue *= 1.0f + model->controls.value() * GameSettings::controlsDifference / percent;
}

void WaterVehicleScript::update() {
    AbstractWaterObjectScript::update();
    AbstractBehaviourScript* behaviour = behaviourScript.get();
    if (!behaviour) return;
    // Zeroed before the two calls below, so both see the stop. currentThrust still runs down
    // gradually, and the pitch and roll orders stay as given.
    if (isFrozen()) behaviour->thrust = 0.0f;
    followEngineOrder(behaviour->thrust);
    smoothOrders(*behaviour, Time::deltaTime());
}

// Inlined into update, which asks it for every vehicle every frame.
[[gnu::always_inline]] bool WaterVehicleScript::isFrozen() const {
    // Health at zero freezes a vehicle in any game type; the distance rule applies only in FREE
    // games and spares objects tagged Neutral.
    if (health <= 0.0f) return true;
    return GameManager::instance().gameType == GameManager::GameType::FREE && !compareTag("Neutral") &&
           Vectors::distance(Registry::playerCurrentPosition, position()) > GameSettings::visibilityDistance;
}

void WaterVehicleScript::smoothOrders(const AbstractBehaviourScript& b, float dt) {
    const SeaVehicleParams& p = seaVehicleParams;
    // Only an order of exactly 0 counts as a centred helm; the roll then returns at its own rate,
    // scaled by helmReturnFactor.
    const float helm = b.roll == 0.0f ? helmReturnFactor : 1.0f;
    // Each step covers a share of the remaining gap, so the value nears the order ever more
    // slowly: with a change value of 2 and a dt of 0.02 the share is 0.04, and going from 0 to 1
    // gives 0.04, then 0.0784.
    currentPitch = Mathf::lerp(currentPitch, b.pitch, p.verticalTurnChangeValue * dt);
    currentRoll = Mathf::lerp(currentRoll, b.roll, p.horizontalTurnChangeValue * dt * helm);
    currentThrust = Mathf::lerp(currentThrust, b.thrust, p.engineChangeValue * dt);
}

void WaterVehicleScript::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.get();
    if (!other) return;
    // Both handlers only ever set the flag; neither clears it when contact ends.
    if (layerNamed(other->layer(), "Terrain") || layerNamed(other->layer(), "Default")) isOnBarrier = true;
}

void WaterVehicleScript::onTriggerEnter(Collider* other) {
    // Unlike solid contacts, triggers on the Default layer do not count as a barrier.
    if (other && other->gameObject() && layerNamed(other->gameObject()->layer(), "Terrain"))
        isOnBarrier = true;
}

void WaterVehicleScript::onDisable() {
    AbstractWaterObjectScript::onDisable();
    cancelInvoke();
}

// ---------------------------------------------------------------------------------------------
// Motion and depth
// ---------------------------------------------------------------------------------------------

Vector3 WaterVehicleScript::horisontalVelocity() const {
    Rigidbody* body = rigidbody();
    if (!body) return Vec3::zero;
    Vector3 v = body->velocity();
    v.y = 0.0f;
    return v;
}

float WaterVehicleScript::speed() const {
    Rigidbody* body = rigidbody();
    if (!body) return 0.0f;
    const Vector3 v = body->velocity();
    // The size covers the whole velocity, vertical and sideways parts included; only the sign
    // comes from the bow. With the bow along +z, a velocity of (3, 0, -4) gives -5.
    return Vectors::magnitude(v) * Mathf::sign(glm::dot(forward(), v));
}

float WaterVehicleScript::horizontalSpeed() const { return Vectors::magnitude(horisontalVelocity()); }

int WaterVehicleScript::viewId() const {
    // Online, the networked object's id will answer here once online play exists.
    return gameObject()->getInstanceID();
}

Vector3 WaterVehicleScript::centerOfMassPosition() const {
    Transform* point = points.centerOfMass.get();
    // Without a centerOfMass point the object's own position stands in, so callers need no check.
    return point ? point->position() : position();
}

float WaterVehicleScript::centerOfMassHeight() const {
    // A point right under a root hull (every template's): its height from the hull's own pose, as
    // the hull's world matrix would give it, without building that matrix after every physics step.
    const Transform* point = points.centerOfMass.get();
    const Transform* hull = point ? point->parent() : nullptr;
    // The shortcut holds only if the hull has no parent, because only then is its local pose also
    // its world pose. A missing point or a deeper hierarchy takes the general way.
    if (!hull || hull->parent()) return centerOfMassPosition().y;
    const Vector3 heightRow = HullFrame::of(hull->localRotation()).heightRow;
    return HullFrame::heightBelowRoot(*hull, heightRow, point->localPosition());
}

bool WaterVehicleScript::isOnTheWater() const { return centerOfMassHeight() > 0.0f; }
// This test and the next are both strict, so a height of exactly deepHeight is neither deep nor
// not deep.
bool WaterVehicleScript::isNotDeepInTheWater() const { return centerOfMassHeight() > deepHeight; }
bool WaterVehicleScript::isDeepInTheWater() const { return centerOfMassHeight() < deepHeight; }
bool WaterVehicleScript::isVeryDeepInTheWater() const { return centerOfMassHeight() < veryDeepHeight; }
bool WaterVehicleScript::isInvisibleDeepInTheWater() const {
    return centerOfMassHeight() < invisibleDeepHeight;
}

Vector3 WaterVehicleScript::getNosePosition() const {
    // Bow and stern points lie at the same fixed noseDistance from the centre of mass, whatever
    // the size of the hull.
    return centerOfMassPosition() + noseDistance * forward();
}
Vector3 WaterVehicleScript::getBackPosition() const {
    return centerOfMassPosition() - noseDistance * forward();
}

Vector3 WaterVehicleScript::getStabilizatorTorque(float verticalStabilizationTorqueMultipier) const {
    return getStabilizatorTorque(verticalStabilizationTorqueMultipier, transform()->rotation());
}

Vector3 WaterVehicleScript::getStabilizatorTorque(float verticalStabilizationTorqueMultipier,
                                                  const Quaternion& rotation) const {
    HullFrame hull = HullFrame::of(rotation);
    Rigidbody* body = rigidbody();
    // HullFrame::of sees only the rotation, so the mass has to be filled in before the torque is
    // asked for; without a body it is 0.
    hull.mass = body ? body->mass() : 0.0f;
    // The depth test is passed as a callable, so the height is worked out only if stabiliserTorque
    // asks for it.
    return hull.stabiliserTorque(verticalStabilizationTorqueMultipier, [&] { return isNotDeepInTheWater(); });
}

Vector3 WaterVehicleScript::getWaveInfluenceTorque() const {
    // Waves act above the waterline or above deepHeight; anything lower gets no torque and uses up
    // no random draws.
    if (!isOnTheWater() && !isNotDeepInTheWater()) return Vec3::zero;
    Rigidbody* body = rigidbody();
    const float mass = body ? body->mass() : 0.0f;
    // Grows from 1 at or below the waterline to 2 at one unit above it, so a hull riding at 0.5 is
    // rocked 1.5 times as hard.
    const float c = Mathf::clamp(centerOfMassHeight() + 1.0f, 1.0f, 2.0f);
    Vector3 torque = Vec3::zero;
    if (Random::range(0.0f, 1.0f) > waveChance)
        torque += forward() * mass * c * waveRollFactor * Random::range(-waveAmplitude, waveAmplitude);
    // Drawn separately from the roll, so a call may give both kicks, one or none. For a mass of
    // 1000 and c = 1 the roll kick reaches at most 1000 * 0.2 * 3 = 600 and the pitch kick 6000.
    if (Random::range(0.0f, 1.0f) > waveChance)
        torque += right() * mass * c * wavePitchFactor * Random::range(-waveAmplitude, waveAmplitude);
    return torque;
}

Vector3 WaterVehicleScript::getWaveInfluenceForce() const { return Vec3::zero; }

// ---------------------------------------------------------------------------------------------
// Damage and destruction
// ---------------------------------------------------------------------------------------------

void WaterVehicleScript::explosionDamage(float damage, const Vector3& explosionPosition,
                                         float forceMultiplier, int enemyLayer, int destroyerViewId) {
    // Hits after health has run out are dropped whole, so a later explosion cannot replace the
    // recorded destroyer.
    if (health <= 0.0f) return;
    // Scaled first, because both the health loss and the damage flash use the result.
    if (behaviourType == BehaviourType::Human) damage *= GameSettings::playerOwnDamageMultiplier;
    // An Online vehicle's health is left alone here, but the slider, the push and the alarm below
    // still apply to it.
    if (behaviourType != BehaviourType::Online) health -= damage;
    if (behaviourType == BehaviourType::Human)
        if (PlayerDamageFlashScript* flash = PlayerDamageFlashScript::instance.get()) flash->doDamageFlash(damage);
    if (effects.slider) effects.slider->setValue(health / fullHealth);
    if (Rigidbody* body = rigidbody()) {
        // The mass factor cancels out when the force acts, so light and heavy hulls are thrown
        // about equally hard.
        const float push = body->mass() * Random::range(minExplosionPush, maxExplosionPush) * forceMultiplier;
        body->addExplosionForce(push, explosionPosition, explosionRadius, 0.0f, ForceMode::Force);
    }
    BattleManager::instance().alarmNearteamMates(this);
    NativeController::trackEvent("hit_damage");
    // An id of 0 means the source is not known, and only the hit that empties health is recorded.
    if (destroyerViewId != 0 && health <= 0.0f) destroyedByViewId = destroyerViewId;
}

void WaterVehicleScript::destrotSelf(float timer, bool destoryed) {
    Debug::log(gameObject()->name() + " destructed.Destroy:" + (destoryed ? "True" : "False"));
    // The behaviour's death action and the removal handler run at once, while the vehicle still
    // exists; only the destruction waits for the timer.
    if (AbstractBehaviourScript* behaviour = behaviourScript.get()) behaviour->doDeathAction();
    if (Component* born = bornScript.get())
        if (characterRemovedHandler()) characterRemovedHandler()(*born, *this, destoryed);
    // The object outlives this call by the given delay. Disabling it in the meantime runs
    // cancelInvoke in onDisable, which drops the pending call.
    invoke("doDestroy", timer);
}

void WaterVehicleScript::doDestroy() {
    // The object may have been destroyed some other way during the delay, hence the test.
    if (gameObject() && gameObject()->isAlive()) Object::destroy(gameObject());
}

void WaterVehicleScript::changeBehaviour(AbstractBehaviourScript* newBehaviourScript) {
    // Swaps only the reference: the former behaviour is not destroyed or disabled here, but update
    // and destrotSelf no longer use it.
    behaviourScript = newBehaviourScript;
}

} // namespace iw
