/*
 * Takes a checkpoint from first touch to removal. The player's contact switches off the colliders,
 * asks the parent place for a successor and sets passed. That flag joins the two halves: it blocks
 * further contacts and lets update shrink the object until it is destroyed.
 */
#include "battle/CheckpointScript.h"

#include "battle/CheckpointBornPositionScript.h"
#include "hud/PositionAnimationScript.h"
#include "platform/fields.h"
#include "platform/physics.h"

namespace iw {

namespace {
constexpr const char* kPlayerTag = "Player";
const Vector3 kFlyOffset{-1.0f, 1.0f, 0.0f};
} // namespace

void CheckpointScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("timeToAdd", timeToAdd);
    v.field("flyAnimation", flyAnimation);
}

// Looks at the collider's own object and one level up, so a collider on a grandchild of the tagged
// object does not count.
bool CheckpointScript::isPlayer(const Collider& other) {
    const Transform* parent = other.transform()->parent();
    return (parent && parent->gameObject()->compareTag(kPlayerTag)) ||
           other.gameObject()->compareTag(kPlayerTag);
}

void CheckpointScript::onTriggerEnter(Collider* other) {
    if (passed || !other || !isPlayer(*other)) return;
    switchOffColliders();
    if (auto* bobbing = getComponent<PositionAnimationScript>()) bobbing->setEnabled(false);
    makePassed();
}

void CheckpointScript::switchOffColliders() {
    if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
    for (CapsuleCollider* capsule : getComponentsInChildren<CapsuleCollider>(true))
        capsule->setEnabled(false);
}

void CheckpointScript::makePassed() {
    // With no parent place no successor is requested, but this checkpoint still counts as passed
    // and goes away.
    if (CheckpointBornPositionScript* place = parentPosition.get())
        place->sendBornCommandToRandomNearBornPosition();
    passed = true;
}

void CheckpointScript::update() {
    if (!passed) return;
    Transform* t = transform();
    t->setLocalScale(Vectors::lerp(t->localScale(), Vec3::zero, shrinkRate));
    if (flyAnimation) t->setPosition(Vectors::lerp(t->position(), t->position() + kFlyOffset, flyRate));
    if (t->localScale().x < goneScale) Object::destroy(gameObject());
}

} // namespace iw
