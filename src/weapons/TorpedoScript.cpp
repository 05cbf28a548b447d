/*
 * Runs a torpedo from activation to removal through timed calls: onEnable() schedules the arming
 * and the end of life, and doExplosion() schedules the removal. In between, fixedUpdate() supplies
 * thrust and lift, and update() steers. A contact and the life timer both end in doExplosion(),
 * where isExploded lets only the first one through. ignoreLayer tells whose torpedo it is, so it
 * must be set before awake(), which scales engine and turning by it. Distance to the player
 * decides whether a torpedo is kept and whether its explosion is shown.
 */
#include "weapons/TorpedoScript.h"

#include "data/GameSettings.h"
#include "data/Registry.h"
#include "data/Vehicle.h"
#include "game/GameManager.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
float distanceToPlayer(const Vector3& p) { return Vectors::distance(p, Registry::playerCurrentPosition); }
} // namespace

void TorpedoScript::visitFields(FieldVisitor& v) {
    AbstractWaterObjectScript::visitFields(v);
    v.field("ownerId", ownerId);
    v.field("torpedoBehaviour", torpedoBehaviour);
    v.field("maxLiveTime", maxLiveTime);
    v.field("engineForceValue", engineForceValue);
    v.field("damage", damage);
    v.field("activationTime", activationTime);
    v.field("torpedoMaxDetectRadius", torpedoMaxDetectRadius);
    v.field("onWaterExplosion", onWaterExplosion);
    v.field("underWaterExplosion", underWaterExplosion);
    v.field("body", body);
    v.field("direction", direction);
    v.field("targetTransform", targetTransform);
    v.field("ignoreLayer", ignoreLayer);
    v.field("startClip", startClip);
    v.field("explosionClip", explosionClip);
    v.field("smartRotateSpeed", smartRotateSpeed);
}

// One handler shared by all torpedoes, empty until it is installed. As a local static it is
// created on first use, so it can be set at any point of start-up.
std::function<void(int)>& TorpedoScript::hitRewardHandler() {
    static std::function<void(int)> handler;
    return handler;
}

void TorpedoScript::setHitRewardHandler(std::function<void(int)> handler) {
    hitRewardHandler() = std::move(handler);
}

// Goes by the launching side's layer, not by the layer the torpedo itself is on.
bool TorpedoScript::isPlayersTorpedo() const { return LayerMask::layerToName(ignoreLayer) == "Player"; }

void TorpedoScript::awake() {
    _audio = getComponent<AudioSource>();
    if (isPlayersTorpedo() || GameManager::isOnline()) {
        // Multiplied in place, so this must run once per torpedo: 3.5 becomes 10.5 and 1500
        // becomes 3000.
        smartRotateSpeed *= playerTurnFactor;
        engineForceValue *= playerEngineFactor;
    }
    AbstractWaterObjectScript::awake();
    _collider = getComponent<BoxCollider>();
    if (BoxCollider* c = _collider.get()) c->setEnabled(false); // armed later
}

void TorpedoScript::onEnable() {
    // The calls go by name, so these strings must match the names registered for the type.
    invoke("doActivation", activationTime);
    invoke("doExplosion", maxLiveTime);
    // Done without the cone test, so a guided torpedo starts with its target straight ahead and
    // update() can follow it.
    if (Transform* target = targetTransform.get(); target && isSmart()) transform()->lookAt(target->position());
    if (isPlayersTorpedo()) playClip(startClip);
}

void TorpedoScript::doActivation() {
    // A torpedo that blew up before its arming must not get its collider back.
    if (isExploded) return;
    if (BoxCollider* c = _collider.get()) c->setEnabled(true);
    if (Rigidbody* rb = rigidbody())
        rb->addRelativeForce(forward() * rb->mass() * activationKick); // the world forward, in the body's frame
}

void TorpedoScript::fixedUpdate() {
    if (isExploded) return;
    Rigidbody* rb = rigidbody();
    if (!rb) return;
    const float m = rb->mass();
    const Vector3 g = Physics::gravity();
    const float y = position().y;
    Vector3 f = forward() * engineForceValue;
    // For a mass of 20 and gravity of 9.81 the weight is 196.2. The lift is about 215.8 when
    // submerged, so the torpedo rises, and 98.1 above the surface, so it sinks back.
    f += -g * m * (y < 0.0f ? surfaceLift : airLift);
    f += -g * m * (y < submergedDepth ? submergedExtraLift : 0.0f);
    // Online torpedoes and the player's straight runners keep accelerating.
    if (GameManager::isOnline() || (isPlayersTorpedo() && !isSmart())) engineForceValue += 1.0f;
    rb->addForce(f);
}

void TorpedoScript::update() {
    // Comes before the isExploded test, so a torpedo that has already exploded is removed here
    // too, ahead of its timer.
    if (distanceToPlayer(position()) > GameSettings::freezeDistance) {
        Object::destroy(gameObject());
        return;
    }
    Transform* target = targetTransform.get();
    if (isExploded || !isSmart() || !target) return;
    const Vector3 toTarget = target->position() - position();
    // A target that leaves the cone is not forgotten: the torpedo keeps its heading and steers
    // again once the target is back inside.
    if (Vectors::angle(forward(), toTarget) >= guidanceConeDegrees) return; // outside the cone
    const Quaternion q = Rotations::lookRotation(toTarget);
    // The turn closes a share of the remaining angle: at 3.5 a frame of 0.02 s closes 7%, at 10.5
    // it closes 21%.
    transform()->setRotation(Rotations::slerp(rotation(), q, Time::deltaTime() * smartRotateSpeed));
}

void TorpedoScript::onCollisionEnter(const Collision& collision) {
    if (isExploded) return;
    if (distanceToPlayer(position()) > GameSettings::freezeDistance &&
        GameManager::instance().gameType == GameManager::GameType::FREE) {
        Object::destroy(gameObject());
        return;
    }
    GameObject* other = collision.gameObject.get();
    if (!other) return;
    // Passing the "Torpedo" layer keeps torpedoes from setting each other off.
    if (other->layer() == ignoreLayer || LayerMask::layerToName(other->layer()) == "Torpedo") return;
    // Comes before the damage, so isExploded already turns away any further contact. The object
    // itself lives on for destroyDelay, which is why the lines below can still use it.
    doExplosion();
    if (AudioSource* source = _audio.get()) source->play();
    WaterVehicleScript* vehicle = other->getComponent<WaterVehicleScript>();
    // A vehicle without health left brings neither reward nor damage.
    if (vehicle && vehicle->health > 0.0f) {
        if (isPlayersTorpedo()) payHitReward();
        damage *= strengthFactor();
        vehicle->explosionDamage(damage, position(), hitForce, ignoreLayer, ownerId);
    }
    damage = 0.0f;
}

// With strength 20, a k of 0.5 gives 1.1 and turns 50 damage into 55; a k of -0.25 gives 0.95 and
// 47.5. Without a current vehicle model the factor is 1. The reduction applies whichever vehicle
// is hit.
float TorpedoScript::strengthFactor() const {
    // The player's strength upgrade raises the damage of the player's torpedoes by half its
    // percentage and lowers that of every other torpedo by a quarter of it.
    const float k = isPlayersTorpedo() ? GameSettings::damageDifference : -GameSettings::armoryDifference;
    Vehicle* model = GameManager::instance().getCurrentVehicleModel();
    const float s = model ? model->strength.value() : 0.0f;
    return 1.0f + s * k / percent;
}

void TorpedoScript::payHitReward() const {
    if (const auto& handler = hitRewardHandler()) handler(GameSettings::torpedoHittingReward);
}

void TorpedoScript::doExplosion() {
    if (isExploded) return;
    if (Rigidbody* rb = rigidbody()) Object::destroy(rb);
    isExploded = true;
    if (BoxCollider* c = _collider.get()) c->setEnabled(false);
    if (GameObject* hull = body.get()) hull->setActive(false);
    // Scheduled before the distance test, so a torpedo that explodes far away unseen is still
    // removed. The delay gives the sound, whose source sits on this object, time to play.
    invoke("doDestroy", destroyDelay);
    if (distanceToPlayer(position()) > GameSettings::freezeDistance) return;
    playClip(explosionClip);
    // At a height of -1 the surface effect plays, at -5 the underwater one; exactly -3 counts as
    // under water.
    ParticleSystem* effect = position().y > underWaterExplosionDepth ? onWaterExplosion.get() : underWaterExplosion.get();
    if (effect) {
        effect->gameObject()->setActive(true);
        effect->play();
    }
}

void TorpedoScript::doDestroy() {
    // update() may have removed the object while this call was pending.
    if (gameObject() && gameObject()->isAlive()) Object::destroy(gameObject());
}

void TorpedoScript::playClip(const std::string& clipName) {
    AudioSource* source = _audio.get();
    if (!source || clipName.empty()) return;
    if (const AudioClip* clip = AudioClip::load(clipName)) source->playOneShot(clip);
}

} // namespace iw
