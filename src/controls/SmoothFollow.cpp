/*
 * Each physics step eases the camera's yaw, height and position towards a chase point behind the
 * target, then turns it to the look point. Nothing moves until both a target and a rigid body are
 * set; the body serves here only as that gate.
 */
#include "controls/SmoothFollow.h"

#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace iw {

void SmoothFollow::start() { startCoroutine(takeTargetAfterFirstFrame()); }

Routine SmoothFollow::takeTargetAfterFirstFrame() {
    co_await endOfFrame();
    if (!vehicleRigidBody && target) vehicleRigidBody = target->gameObject()->getComponent<Rigidbody>();
    cameraTransform = transform();
}

void SmoothFollow::changeTarget(Transform* newTarget, float scale) {
    target = newTarget;
    // Scales multiply the current values, so calls compound: a distance of 10 scaled by 1.5 twice
    // becomes 22.5.
    distance *= scale;
    height *= scale;
    offset.y *= scale;
}

void SmoothFollow::fixedUpdate() {
    Transform* followed = target.get();
    if (!followed || !vehicleRigidBody) return;
    Transform* self = cameraTransform ? cameraTransform.get() : transform();
    const float dt = Time::deltaTime();

    const float targetYaw = followed->eulerAngles().y;
    // Only yaw turns the offset, so a pitching or rolling target does not swing the look point.
    const Vector3 lookPoint = followed->position() + Rotations::euler(0.0f, targetYaw, 0.0f) * offset;
    const float yaw = Mathf::lerpAngle(self->eulerAngles().y, targetYaw, rotationDamping * dt);
    const float chaseHeight = Mathf::lerp(self->position().y, height + lookPoint.y, heightDamping * dt);
    const Vector3 behind = lookPoint - Rotations::euler(0.0f, yaw, 0.0f) * Vec3::forward * distance;
    // A target climbing with forward y 0.5 lowers the goal by 0.15; a diving one raises it.
    const Vector3 goal =
        Vector3(behind.x, chaseHeight, behind.z) - Vec3::up * (followed->forward().y * forwardTiltDrop);

    // Close in fast when nearer than the chase distance, slowly from farther away.
    const bool near = Vectors::distance(self->position(), followed->position()) < distance;
    // With the defaults a step covers 0.5 of the way when near and 0.05 when far, whatever dt is.
    const float share = (near ? 1.0f : farApproachFactor) * positionChangeSpeed;
    self->setPosition(Vectors::lerp(self->position(), goal, share));
    // Turned after the move so the aim fits the new position; the next step's yaw starts from this
    // rotation.
    self->lookAt(lookPoint);
}

void SmoothFollow::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("target", target);
    v.field("distance", distance);
    v.field("height", height);
    v.field("heightDamping", heightDamping);
    v.field("rotationDamping", rotationDamping);
    v.field("offset", offset);
    v.field("vehicleRigidBody", vehicleRigidBody);
    v.field("positionChangeSpeed", positionChangeSpeed);
}

} // namespace iw
