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
constexpr float rollRightingFactor = -10.0f;
constexpr float minHeelDegrees = 1.0f;
constexpr float maxHeelDegrees = 359.0f;
constexpr float minTrimSine = 0.01f;
constexpr float nearSurfaceTrimFactor = 5.0f;
constexpr float waveChance = 0.9f;
constexpr float waveAmplitude = 3.0f;
constexpr float waveRollFactor = 0.2f;
constexpr float wavePitchFactor = 2.0f;
constexpr float percent = 100.0f;
// The stabiliser's tests read plain poses straight from the rotation: a hull heeled less than
// tan⁻¹(levelHeelTangent) = 0.997° (inside the 1° band with room for every rounding) and not
// standing on end needs no angles, nor does a trim whose sine is clearly off 0.01 either way.
constexpr float levelHeelTangent = 0.0174f;
constexpr float levelMinCosine = 0.5f;
constexpr float trimSineMargin = 1e-4f;

/// The world height of `local` in the frame of a root transform: the y row of its matrix (its
/// rotation's matrix, columns scaled) applied to the point, term by term as the matrix product.
float heightBelowRoot(const Transform& root, const Vector3& local) {
    const Quaternion q = root.localRotation();
    const Vector3 s = root.localScale();
    const float qxx = q.x * q.x, qzz = q.z * q.z, qxy = q.x * q.y, qyz = q.y * q.z, qwx = q.w * q.x, qwz = q.w * q.z;
    const float m01 = 2.0f * (qxy + qwz);
    const float m11 = 1.0f - 2.0f * (qxx + qzz);
    const float m21 = 2.0f * (qyz - qwx);
    const float c0 = m01 * s.x;
    const float c1 = m11 * s.y;
    const float c2 = m21 * s.z;
    // One operation a statement: nothing may fuse what the matrix product keeps apart.
    const float a = c0 * local.x;
    const float by = c1 * local.y;
    const float b = a + by;
    const float cz = c2 * local.z;
    const float c = b + cz;
    return c + root.localPosition().y;
}

bool layerNamed(int layer, const char* name) { return LayerMask::layerToName(layer) == name; }

enum class Answer { No, Yes, Unsure };

/// What the two stabiliser tests answer without the angles, from the rotation matrix's entries
/// scaled by |q|²: R12 = −sin(trim), R10 and R11 the heel's sine and cosine times cos(trim).
/// Where an answer is near its edge it is Unsure, and the angles decide as they always did.
struct PlainTilt {
    bool level;
    Answer trimmed;
};

PlainTilt plainTilt(const Quaternion& q) {
    const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    const float r12 = 2 * (q.y * q.z - q.w * q.x);
    const float r10 = 2 * (q.x * q.y + q.w * q.z);
    const float r11 = q.w * q.w + q.y * q.y - q.x * q.x - q.z * q.z;
    const bool level = r11 > levelMinCosine * n && std::fabs(r10) < levelHeelTangent * r11;
    const float trim = std::fabs(r12);
    Answer trimmed = Answer::Unsure;
    if (trim < (minTrimSine - trimSineMargin) * n)
        trimmed = Answer::No;
    else if (trim > (minTrimSine + trimSineMargin) * n)
        trimmed = Answer::Yes;
    return {level, trimmed};
}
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
    static std::array<BehaviourFactory, 4> factories;
    return factories;
}

void WaterVehicleScript::setBehaviourFactory(BehaviourType type, BehaviourFactory factory) {
    const auto index = static_cast<std::size_t>(type);
    if (index < behaviourFactories().size()) behaviourFactories()[index] = std::move(factory);
}

WaterVehicleScript::CharacterRemovedHandler& WaterVehicleScript::characterRemovedHandler() {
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
    if (factor > 0.0f) weapons.setDifficulty(factor);
    if (behaviourScript) effects.setMotionEffects(behaviourScript->thrust);
    // Every vehicle leaves a wake; a template may bring its own tuned one.
    if (!getComponent<WakeEffect>()) gameObject()->addComponent<WakeEffect>();
}

float WaterVehicleScript::difficultyFactor() const {
    GameManager& game = GameManager::instance();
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
    seaVehicleParams.enemyFindRadius = GameSettings::visibilityDistance;
    Vehicle* model = GameManager::instance().getCurrentVehicleModel();
    if (!model) return;
    seaVehicleParams.engine *= 1.0f + model->engine.value() * GameSettings::engineDifference / percent;
    seaVehicleParams.turnValue *= 1.0f + model->controls.value() * GameSettings::controlsDifference / percent;
}

void WaterVehicleScript::update() {
    AbstractWaterObjectScript::update();
    AbstractBehaviourScript* behaviour = behaviourScript.get();
    if (!behaviour) return;
    if (isFrozen()) behaviour->thrust = 0.0f;
    effects.setMotionEffects(behaviour->thrust);
    smoothOrders(Time::deltaTime());
}

bool WaterVehicleScript::isFrozen() const {
    if (health <= 0.0f) return true;
    return GameManager::instance().gameType == GameManager::GameType::FREE && !compareTag("Neutral") &&
           Vectors::distance(Registry::playerCurrentPosition, position()) > GameSettings::visibilityDistance;
}

void WaterVehicleScript::smoothOrders(float dt) {
    const AbstractBehaviourScript& b = *behaviourScript;
    const SeaVehicleParams& p = seaVehicleParams;
    const float helm = b.roll == 0.0f ? helmReturnFactor : 1.0f;
    currentPitch = Mathf::lerp(currentPitch, b.pitch, p.verticalTurnChangeValue * dt);
    currentRoll = Mathf::lerp(currentRoll, b.roll, p.horizontalTurnChangeValue * dt * helm);
    currentThrust = Mathf::lerp(currentThrust, b.thrust, p.engineChangeValue * dt);
}

void WaterVehicleScript::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.get();
    if (!other) return;
    if (layerNamed(other->layer(), "Terrain") || layerNamed(other->layer(), "Default")) isOnBarrier = true;
}

void WaterVehicleScript::onTriggerEnter(Collider* other) {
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
    return Vectors::magnitude(v) * Mathf::sign(glm::dot(forward(), v));
}

float WaterVehicleScript::horizontalSpeed() const { return Vectors::magnitude(horisontalVelocity()); }

int WaterVehicleScript::viewId() const {
    // Online, the networked object's id will answer here once online play exists.
    return gameObject()->getInstanceID();
}

Vector3 WaterVehicleScript::centerOfMassPosition() const {
    Transform* point = points.centerOfMass.get();
    return point ? point->position() : position();
}

float WaterVehicleScript::centerOfMassHeight() const {
    // A point right under a root hull (every template's): its height from the hull's own pose, as
    // the hull's world matrix would give it, without building that matrix after every physics step.
    const Transform* point = points.centerOfMass.get();
    const Transform* hull = point ? point->parent() : nullptr;
    if (!hull || hull->parent()) return centerOfMassPosition().y;
    return heightBelowRoot(*hull, point->localPosition());
}

bool WaterVehicleScript::isOnTheWater() const { return centerOfMassHeight() > 0.0f; }
bool WaterVehicleScript::isNotDeepInTheWater() const { return centerOfMassHeight() > deepHeight; }
bool WaterVehicleScript::isDeepInTheWater() const { return centerOfMassHeight() < deepHeight; }
bool WaterVehicleScript::isVeryDeepInTheWater() const { return centerOfMassHeight() < veryDeepHeight; }
bool WaterVehicleScript::isInvisibleDeepInTheWater() const {
    return centerOfMassHeight() < invisibleDeepHeight;
}

Vector3 WaterVehicleScript::getNosePosition() const {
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
    // The hull's bow once: both tests read it, every physics step of every vehicle.
    return stabilizatorTorque(verticalStabilizationTorqueMultipier, rotation, rotation * Vector3(0, 0, 1),
                              [&] { return rotation * Vector3(1, 0, 0); }, [&] { return isNotDeepInTheWater(); });
}

Vector3 WaterVehicleScript::getStabilizatorTorque(float verticalStabilizationTorqueMultipier, const HullFrame& hull) const {
    return stabilizatorTorque(verticalStabilizationTorqueMultipier, hull.rotation, hull.bow,
                              [&] { return hull.starboard; }, [&] { return hull.centerOfMassHeight > deepHeight; });
}

template <class Starboard, class NotDeep>
Vector3 WaterVehicleScript::stabilizatorTorque(float verticalStabilizationTorqueMultipier, const Quaternion& rotation,
                                               const Vector3& bow, Starboard starboard, NotDeep notDeep) const {
    Rigidbody* body = rigidbody();
    const float mass = body ? body->mass() : 0.0f;
    // Under way a hull is level nine steps in ten: the angles (atan2 and more) only when a test is
    // not plain from the rotation itself, and only the angle that test needs.
    const PlainTilt plain = plainTilt(rotation);
    const bool needTrim = plain.trimmed == Answer::Unsure;
    const bool needHeel = !plain.level;
    const Vector3 euler = needTrim || needHeel ? Rotations::tiltAngles(rotation, needTrim, needHeel) : Vec3::zero;
    Vector3 torque = Vec3::zero;
    const float z = euler.z;
    if (!plain.level && std::fabs(z) > minHeelDegrees && std::fabs(z) < maxHeelDegrees)
        torque += bow * rollRightingFactor * mass * std::sin(z * Mathf::Deg2Rad);
    const bool trimmed = plain.trimmed == Answer::Unsure
                             ? std::fabs(std::sin(euler.x * Mathf::Deg2Rad)) > minTrimSine
                             : plain.trimmed == Answer::Yes;
    if (trimmed) {
        const float fy = bow.y;
        const float k = notDeep() ? nearSurfaceTrimFactor * verticalStabilizationTorqueMultipier
                                  : verticalStabilizationTorqueMultipier;
        torque += starboard() * mass * (k * Mathf::sign(fy) * std::fabs(fy));
    }
    return torque;
}

Vector3 WaterVehicleScript::getWaveInfluenceTorque() const {
    if (!isOnTheWater() && !isNotDeepInTheWater()) return Vec3::zero;
    Rigidbody* body = rigidbody();
    const float mass = body ? body->mass() : 0.0f;
    const float c = Mathf::clamp(centerOfMassHeight() + 1.0f, 1.0f, 2.0f);
    Vector3 torque = Vec3::zero;
    if (Random::range(0.0f, 1.0f) > waveChance)
        torque += forward() * mass * c * waveRollFactor * Random::range(-waveAmplitude, waveAmplitude);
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
    if (health <= 0.0f) return;
    if (behaviourType == BehaviourType::Human) damage *= GameSettings::playerOwnDamageMultiplier;
    if (behaviourType != BehaviourType::Online) health -= damage;
    if (behaviourType == BehaviourType::Human)
        if (PlayerDamageFlashScript* flash = PlayerDamageFlashScript::instance.get()) flash->doDamageFlash(damage);
    if (effects.slider) effects.slider->setValue(health / fullHealth);
    if (Rigidbody* body = rigidbody()) {
        const float push = body->mass() * Random::range(minExplosionPush, maxExplosionPush) * forceMultiplier;
        body->addExplosionForce(push, explosionPosition, explosionRadius, 0.0f, ForceMode::Force);
    }
    BattleManager::instance().alarmNearteamMates(this);
    NativeController::trackEvent("hit_damage");
    if (destroyerViewId != 0 && health <= 0.0f) destroyedByViewId = destroyerViewId;
}

void WaterVehicleScript::destrotSelf(float timer, bool destoryed) {
    Debug::log(gameObject()->name() + " destructed.Destroy:" + (destoryed ? "True" : "False"));
    if (AbstractBehaviourScript* behaviour = behaviourScript.get()) behaviour->doDeathAction();
    if (Component* born = bornScript.get())
        if (characterRemovedHandler()) characterRemovedHandler()(*born, *this, destoryed);
    invoke("doDestroy", timer);
}

void WaterVehicleScript::doDestroy() {
    if (gameObject() && gameObject()->isAlive()) Object::destroy(gameObject());
}

void WaterVehicleScript::changeBehaviour(AbstractBehaviourScript* newBehaviourScript) {
    behaviourScript = newBehaviourScript;
}

} // namespace iw
