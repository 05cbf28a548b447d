/*
 * Holds what water objects share: it binds health and effects to named fields, caches the
 * transform and rigid body in awake, and answers questions about pose, speed and side. Fields must
 * be bound before awake, which reads the first bubble emitter. Pose getters ask the live
 * transform, while speed and drag use the cached body and tolerate its absence.
 */
#include "vehicles/AbstractWaterObjectScript.h"

#include <cmath>

#include "behaviours/AbstractBehaviourScript.h"
#include "platform/physics.h"

namespace iw {

void AbstractWaterObjectScript::Effects::visitFields(FieldVisitor& v) {
    v.field("bubbles", bubbles);
    v.field("backTrail", backTrail);
    v.field("helixes", helixes);
    v.field("teamLable", teamLable);
    v.field("slider", slider);
    v.field("sliderFill", sliderFill);
    v.field("teamLabelFlag", teamLabelFlag);
    v.field("maxBubbleCount", maxBubbleCount);
    v.field("engineSound", engineSound);
    v.field("explosion", explosion);
}

void AbstractWaterObjectScript::Effects::prepareEffects() {
    // With an empty list or a null first entry the limit keeps the value it had.
    if (!bubbles.empty() && bubbles.front()) maxBubbleCount = bubbles.front()->maxParticles;
}

void AbstractWaterObjectScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("health", health);
    v.field("effects", effects);
}

void AbstractWaterObjectScript::awake() {
    _transform = transform();
    _rigidbody = getComponent<Rigidbody>();
    effects.prepareEffects();
}

Vector3 AbstractWaterObjectScript::forward() const { return transform()->forward(); }
Vector3 AbstractWaterObjectScript::right() const { return transform()->right(); }
Vector3 AbstractWaterObjectScript::up() const { return transform()->up(); }
Vector3 AbstractWaterObjectScript::position() const { return transform()->position(); }
Quaternion AbstractWaterObjectScript::rotation() const { return transform()->rotation(); }

float AbstractWaterObjectScript::velocity() const {
    Rigidbody* body = _rigidbody.get();
    // A magnitude has no sign: moving astern at 5 gives 5, just as moving ahead does.
    return body ? Vectors::magnitude(body->velocity()) : 0.0f;
}

float AbstractWaterObjectScript::angularDrag() const {
    Rigidbody* body = _rigidbody.get();
    return body ? body->angularDrag() : 0.0f;
}

void AbstractWaterObjectScript::setAngularDrag(float value) {
    if (Rigidbody* body = _rigidbody.get()) body->setAngularDrag(value);
}

bool AbstractWaterObjectScript::isEnemy() const {
    // Enemy and friend are read from the object's layer but player from its tag, so changing one
    // does not change the other.
    return LayerMask::layerToName(gameObject()->layer()) == "Enemy";
}
bool AbstractWaterObjectScript::isFriend() const {
    return LayerMask::layerToName(gameObject()->layer()) == "Friend";
}
bool AbstractWaterObjectScript::isPlayer() const { return compareTag("Player"); }

} // namespace iw
