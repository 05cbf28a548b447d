/*
 * Turns collisions, water triggers and the lifetime timer into one of two endings: doExplosion for
 * a vehicle hit, doExplosionSmall for the rest. Both destroy the object, and spent() keeps a later
 * event from bursting it again.
 */
#include "weapons/BulletScript.h"

#include "data/Registry.h"
#include "game/GameManager.h"
#include "platform/physics.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

void BulletScript::visitFields(FieldVisitor& v) {
    v.field("ownerId", ownerId);
    v.field("explosionPrefab", explosionPrefab);
    v.field("explosionSmallPrefab", explosionSmallPrefab);
    v.field("damage", damage);
    v.field("lifeTimeOfTheBullet", lifeTimeOfTheBullet);
    v.field("ignoreLayer", ignoreLayer);
    v.field("targetPosition", targetPosition);
    v.field("explosionVisibilityDistance", explosionVisibilityDistance);
}

// The delay is read here, so changing lifeTimeOfTheBullet afterwards does not move the timer.
void BulletScript::onEnable() { invoke("doExplosionSmall", static_cast<float>(lifeTimeOfTheBullet)); }

bool BulletScript::isVehicleLayer(int layer) {
    const std::string name = LayerMask::layerToName(layer);
    return name == "Neutral" || name == "Player" || name == "Enemy" || name == "Friend";
}

bool BulletScript::spent() const { return !gameObject()->isAlive(); }

void BulletScript::onCollisionEnter(const Collision& collision) {
    // Several contacts can begin in one step; a shell bursts once.
    if (spent()) return;
    GameObject* other = collision.gameObject.get();
    if (!other) return;
    // Matched by object name before any layer test: the shell vanishes with no effect and no
    // splash.
    if (other->name() == "Boundary") {
        Object::destroy(gameObject());
        return;
    }
    if (isVehicleLayer(other->layer())) {
        doExplosion();
        // The shell lasts until the end of the frame, so its position can still be read after
        // doExplosion.
        if (WaterVehicleScript* vehicle = other->getComponentInParent<WaterVehicleScript>())
            vehicle->explosionDamage(damage, transform()->position(), directHitForce, ignoreLayer, ownerId);
        damage = 0.0f; // a shell deals its damage once
        return;
    }
    doExplosionSmall();
}

void BulletScript::onTriggerEnter(Collider* other) {
    if (spent() || !other || !other->gameObject()) return;
    if (LayerMask::layerToName(other->gameObject()->layer()) == "Water") doExplosionSmall();
}

void BulletScript::doExplosion() {
    const Vector3 p = transform()->position();
    if (explosionPrefab)
        if (GameObject* effect = Object::instantiate(explosionPrefab, p, transform()->rotation()))
            effect->setActive(true);
    Object::destroy(gameObject());
}

// The timer calls this directly, hence its own spent() test; doExplosion leaves that to its
// caller.
void BulletScript::doExplosionSmall() {
    if (spent()) return;
    const Vector3 p = transform()->position();
    const float toPlayer = Vectors::distance(p, Registry::playerCurrentPosition);
    // There is no falloff inside the radius: with damage 5, a burst 1 or 9 away passes 2.5, and
    // one at exactly 10 passes nothing.
    if (toPlayer < splashRadius)
        if (WaterVehicleScript* player = GameManager::instance().currentVehicleScript.get())
            player->explosionDamage(damage * splashDamageFactor, p, splashForce, ignoreLayer, ownerId);
    // A burst 400 away is shown with a limit of 700 but not with the default 300.
    if (explosionSmallPrefab && toPlayer < explosionVisibilityDistance)
        if (GameObject* effect = Object::instantiate(explosionSmallPrefab, p, transform()->rotation()))
            effect->setActive(true);
    Object::destroy(gameObject());
}

} // namespace iw
