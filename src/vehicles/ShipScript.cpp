#include "vehicles/ShipScript.h"

#include <cmath>

#include "data/GameSettings.h"
#include "data/PlayerModel.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "hud/CoinsUIScript.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "services/NativeController.h"

namespace iw {

void ShipScript::awake() {
    WaterVehicleScript::awake();
    if (GameManager::instance().gameType == GameManager::GameType::FREE)
        invokeRepeating("checkPosition", checkPositionDelay, checkPositionRate);
    startCoroutine(setLabel());
}

void ShipScript::update() {
    WaterVehicleScript::update();
    // Online, the mirror of another player's ship follows its owner's stream here (online play).
}

Routine ShipScript::setLabel() {
    co_await endOfFrame();
    GameObject* label = effects.teamLable.get();
    if (!label) co_return;
    label->setActive(true);
    Text* text = label->getComponentInChildren<Text>(true);
    if (GameManager::isOnline()) {
        // The owner's nickname and flag come with online play; until then the template's text stays.
        co_return;
    }
    if (compareTag("Player")) label->setActive(false);
    if (Image* flag = effects.teamLabelFlag.get()) flag->color = Color::clear();
    if (text) {
        Vector3 p = text->transform()->localPosition();
        text->transform()->setLocalPosition(Vector3(0.0f, 0.0f, p.z));
    }
    if (compareTag("Friend")) {
        if (text) {
            text->text = "TEAM";
            text->color = Color::green();
        }
        if (Image* fill = effects.sliderFill.get()) fill->color = Color::green();
    } else if (text) {
        text->text = "ENEMY";
        text->color = Color::red();
    }
}

void ShipScript::checkPosition() {
    if (compareTag("Neutral") || compareTag("Player")) return;
    if (Vectors::distance(Registry::playerCurrentPosition, position()) >
        GameSettings::bornPositionMaxFreezeDistance)
        destrotSelf(0.0f, false);
}

void ShipScript::faceLabelToCamera() {
    // The camera first: without one (a headless run) the label is not even looked up.
    Camera* camera = Camera::main();
    if (!camera) return;
    if (GameObject* label = effects.teamLable.get())
        label->transform()->lookAt(camera->transform()->position());
}

void ShipScript::fixedUpdate() {
    WaterVehicleScript::fixedUpdate();
    faceLabelToCamera();
    Rigidbody* body = rigidbody();
    if (!body) return;
    Vector3 force = Vec3::zero;
    Vector3 torque = Vec3::zero;
    if (health <= 0.0f || dead) {
        sink(force);
        force += sideForce(body->velocity(), right(), body->mass());
    } else {
        // What the step asks of other parts first, so that nothing it works out waits across a call.
        const Vector3 velocity = body->velocity();
        const Vector3 gravity = Physics::gravity();
        // The hull's rotation and axes once a step: thrust, helm, stabiliser and side force all
        // turn with it; the centre of mass height serves buoyancy and stabiliser.
        const HullFrame hull = hullFrame(*body);
        keepAfloat(force, torque, hull, gravity);
        force += sideForce(velocity, hull.starboard, hull.mass);
    }
    body->addForce(force, ForceMode::Force);
    body->addTorque(torque, ForceMode::Force);
}

// Inlined into fixedUpdate, which runs it for every ship every physics step.
[[gnu::always_inline]] HullFrame ShipScript::hullFrame(const Rigidbody& body) const {
    const Transform* own = transform();
    HullFrame hull = HullFrame::of(own->rotation());
    hull.mass = body.mass();
    // Every template's point sits right under its hull, a root: the frame already holds the height
    // row of that hull's matrix.
    const Transform* point = points.centerOfMass.get();
    if (point && point->parent() == own && !own->parent())
        hull.centerOfMassHeight = HullFrame::heightBelowRoot(*own, hull.heightRow, point->localPosition());
    else
        hull.centerOfMassHeight = centerOfMassHeight();
    return hull;
}

void ShipScript::sink(Vector3& force) {
    Rigidbody& body = *rigidbody();
    const Vector3 gravity = Physics::gravity();
    const Vector3 bow = position() + sinkingBowDistance * forward();
    body.addForceAtPosition(gravity * body.mass() * sinkingBowForceFactor, bow, ForceMode::Force);
    const float support = bow.y > deepBowHeight ? 1.0f : deepBowSupport;
    force += -gravity * body.mass() * support;
    seaVehicleParams.engine = 0.0f;
    if (!dead) dieOnce();
}

void ShipScript::dieOnce() {
    dead = true;
    destrotSelf(destructionDelay, true);
    if (compareTag("Enemy")) creditKill();
    if (compareTag("Neutral"))
        if (GameObject* explosion = effects.explosion.get()) explosion->setActive(true);
    weapons.disableWeapons();
}

void ShipScript::creditKill() {
    WaterVehicleScript* player = GameManager::instance().currentVehicleScript.get();
    const int playerViewId = player ? player->viewId() : 0;
    Debug::log("Destroyed By: " + std::to_string(destroyedByViewId) +
               " Player: " + std::to_string(playerViewId));
    if (!player || destroyedByViewId != playerViewId) return;
    if (CoinsUIScript* coins = CoinsUIScript::instance.get()) coins->setCoins(seaVehicleParams.reward);
    PlayerModel::instance().increaseShips(1);
    GameManager::instance().destroyedEnemyCount += 1;
    NativeController::trackEvent("hit_destroy");
}

// Inlined into fixedUpdate, its one caller.
[[gnu::always_inline]] void ShipScript::keepAfloat(Vector3& force, Vector3& torque, const HullFrame& hull,
                                                   const Vector3& gravity) {
    const float h = hull.centerOfMassHeight;
    if (h < 0.0f) force += -gravity * hull.mass * Mathf::clamp(1.0f - h, 1.0f, maxBuoyancyFactor);
    force += hull.bow * seaVehicleParams.engine * currentThrust;
    torque +=
        hull.stabiliserTorque(stabilizerMultiplier, [&] { return hull.centerOfMassHeight > deepHeight; });
    torque += hull.up * currentRoll * seaVehicleParams.turnValue;
}

Vector3 ShipScript::sideForce(const Vector3& velocity, const Vector3& starboard, float mass) {
    // The drift is the velocity across the surface; its length is the horizontal speed, and a
    // slow hull needs no angle.
    const Vector3 drift(velocity.x, 0.0f, velocity.z);
    const float speed = Vectors::magnitude(drift);
    if (speed <= minSideForceSpeed) return Vec3::zero;
    // The cosine of the drift's angle to starboard straight from the dot product (both non-zero:
    // the drift is above the minimum speed, starboard a unit vector), not through atan2 and cos.
    const float c = glm::dot(drift, starboard) / (speed * Vectors::magnitude(starboard));
    if (std::fabs(c) < minSideForceCosine) return Vec3::zero;
    return -starboard * c * mass * sideForceFactor;
}

} // namespace iw
