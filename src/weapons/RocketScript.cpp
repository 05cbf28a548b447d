/*
 * Flies the rocket as a state machine stepped by fixedUpdate(), with one timer shared by the start
 * and rising states. Forces and the jump belong to the physics step, while update() only turns the
 * nose during the dive. A contact deals its damage at once but merely sets the explosion state,
 * which the next physics step turns into explode(). _exploded then stops every later step, frame
 * and contact from acting. ignoreLayer has to be set before start(), which uses it for the
 * collision switch.
 */
#include "weapons/RocketScript.h"

#include <cmath>

#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/time.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

void RocketScript::visitFields(FieldVisitor& v) {
    v.field("ownerId", ownerId);
    v.field("engineForce", engineForce);
    v.field("startDelay", startDelay);
    v.field("risingTime", risingTime);
    v.field("changeLocationDelay", changeLocationDelay);
    v.field("newLocationHeight", newLocationHeight);
    v.field("targetTransform", targetTransform);
    v.field("parentPosition", parentPosition);
    v.field("hitRadius", hitRadius);
    v.field("damage", damage);
    v.field("startClip", startClip);
    v.field("explosionClip", explosionClip);
    v.field("ignoreLayer", ignoreLayer);
    v.field("startExplosion", startExplosion);
    v.field("finalExplosion", finalExplosion);
    v.field("body", body);
    v.field("currentState", currentState);
}

void RocketScript::start() {
    timer = TimerUtil();
    _rigidbody = getComponent<Rigidbody>();
    _audio = getComponent<AudioSource>();
    // Rockets fly on their side's projectile layer, which the matrix already keeps off the
    // launcher's side, so this switch never takes contacts away from anything but rockets.
    Physics::ignoreLayerCollision(gameObject()->layer(), ignoreLayer, true);
}

void RocketScript::fixedUpdate() {
    if (_exploded) return;
    // Tested before the states run, so changeLocationState() and fallingState() can use the target
    // without a test of their own.
    if (!targetTransform) {
        explode();
        return;
    }
    switch (currentState) {
    case RocketState::start:
        startState();
        break;
    case RocketState::rising:
        risingState();
        break;
    case RocketState::changeLocation:
        changeLocationState();
        break;
    case RocketState::falling:
        fallingState();
        break;
    case RocketState::explosion:
        explode();
        break;
    }
}

void RocketScript::push() {
    if (Rigidbody* rb = _rigidbody.get()) rb->addForce(transform()->forward() * engineForce);
}

// Pushes in every step, including the one that ends the state, so the engine has no gap before
// risingState() takes over.
void RocketScript::startState() {
    if (timer.startTimer(startDelay)) {
        if (startExplosion)
            if (GameObject* flash = Object::instantiate(startExplosion, transform()->position(), transform()->rotation(),
                                                        transform())) {
                flash->setActive(true);
                _startExplosion = flash;
            }
        if (AudioSource* source = _audio.get())
            if (const AudioClip* clip = AudioClip::load(startClip)) source->playOneShot(clip, startVolume);
    }
    push();
    if (timer.isTimeFinished()) {
        if (GameObject* flash = _startExplosion.get()) {
            // The flash is a child of the rocket until now. It lives 5 s more, longer than the 4 s
            // climb, so without this it would be carried along when the rocket jumps above the
            // target.
            flash->transform()->setParent(nullptr);
            Object::destroy(flash, flashLife);
        }
        currentState = RocketState::rising;
    }
}

void RocketScript::risingState() {
    timer.startTimer(risingTime);
    if (timer.isTimeFinished()) {
        // fixedUpdate() has already tested the target in this step. Unlike the loss handled there,
        // this branch removes the rocket without a blast.
        if (!targetTransform) {
            Object::destroy(gameObject());
            return;
        }
        // The jump comes in the next physics step, after the target has been tested again; this
        // step still pushes.
        currentState = RocketState::changeLocation;
    }
    push();
}

// Places the rocket above where the target is now, not where it was at launch. The sideways shift
// is height × tan(lean): with height 50 and a lean of 30° it is about 28.9, with 0° the rocket
// starts straight overhead.
void RocketScript::changeLocationState() {
    transform()->setParent(nullptr);
    const Vector3 t = targetTransform->position();
    const Vector3 h(0.0f, newLocationHeight, 0.0f);
    const float a = Random::range(0.0f, maxLeanDegrees) * Mathf::Deg2Rad;
    // Leaning towards the launcher's side by up to 30°.
    const Vector3 o = Vectors::normalized(parentPosition - t) * newLocationHeight * std::tan(a);
    transform()->setPosition(t + h + o);
    transform()->lookAt(t);
    if (Rigidbody* rb = _rigidbody.get()) {
        // Clears the speed and spin of the climb, which would otherwise carry the rocket off the
        // line it has just been turned to.
        rb->setVelocity(Vec3::zero);
        rb->setAngularVelocity(Vec3::zero);
    }
    currentState = RocketState::falling;
}

// The pull grows with the distance, since the vector is not normalized: 50 away it is 50 × 5000 ×
// 0.2 = 50000, 10 away it is 10000. It points at the target whatever way the nose faces.
void RocketScript::fallingState() {
    if (Rigidbody* rb = _rigidbody.get())
        rb->addForce((targetTransform->position() - transform()->position()) * engineForce * fallPull);
}

void RocketScript::update() {
    if (_exploded) return;
    Transform* target = targetTransform.get();
    if (!target) {
        explode();
        return;
    }
    if (currentState != RocketState::falling) return;
    const Vector3 toTarget = target->position() - transform()->position();
    // Turns by a share of the remaining angle: a frame of 0.02 s closes 1% of it. Outside the cone
    // the nose stays as it is, though fallingState() keeps pulling.
    if (Vectors::angle(transform()->forward(), toTarget) < followConeDegrees)
        transform()->setRotation(Rotations::slerp(transform()->rotation(), Rotations::lookRotation(toTarget),
                                                  Time::deltaTime() * followRate));
}

void RocketScript::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.get();
    if (!other) return;
    Debug::log("rocket hit " + std::to_string(other->layer()));
    // The first contact decides; the rocket explodes in the next physics step.
    if (_exploded || currentState == RocketState::explosion) return;
    if (other->layer() == ignoreLayer) return;
    // Set before the damage is dealt, so further contacts in the same step return early and one
    // rocket damages one vehicle at most. Hitting something that is no vehicle also ends the
    // flight, without damage.
    currentState = RocketState::explosion;
    // The search goes up through the parents, so a hit on a part of a vehicle counts as well.
    if (WaterVehicleScript* vehicle = other->getComponentInParent<WaterVehicleScript>())
        vehicle->explosionDamage(damage, transform()->position(), hitForce, ignoreLayer, ownerId);
}

void RocketScript::explode() {
    if (_exploded) return;
    // Set first, because update(), fixedUpdate() and a collision state can each lead here; the
    // flag keeps it to a single blast. The blast gets no parent and no rotation, so it stands
    // upright and does not depend on the rocket that is removed below.
    _exploded = true;
    if (finalExplosion)
        if (GameObject* blast = Object::instantiate(finalExplosion, transform()->position(), Rotations::identity()))
            blast->setActive(true);
    Debug::log("nuke");
    Object::destroy(gameObject());
}

} // namespace iw
