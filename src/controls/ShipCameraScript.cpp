/*
 * Moves the vehicle camera between three mounts (default, zoom and under water) and turns it with
 * the look input. A change of view only reparents the camera in place and picks the transform that
 * look input turns; lateUpdate then glides the camera onto its new mount. The flags isZoomed and
 * isUnderwater select both the mount and the turned transform, so they must be set before a mount
 * is taken. The field of view works the same way: callers set a target and lateUpdate animates
 * towards it. Once the vehicle is lost the camera leaves it and stays in the scene.
 */
#include "controls/ShipCameraScript.h"

#include <cmath>

#include "controls/CameraZoom.h"
#include "controls/InputManager.h"
#include "data/GameSettings.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "platform/fields.h"
#include "platform/render.h"
#include "platform/time.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {

float sinDegrees(float degrees) { return std::sin(degrees * Mathf::Deg2Rad); }
float cosDegrees(float degrees) { return std::cos(degrees * Mathf::Deg2Rad); }

bool isIdentity(const Quaternion& q) { return q == Rotations::identity(); }

} // namespace

void ShipCameraScript::CameraPositions::visitFields(FieldVisitor& v) {
    v.field("defaultPosition", defaultPosition);
    v.field("zoomPosition", zoomPosition);
    v.field("defaultUnderWaterPosition", defaultUnderWaterPosition);
}

void ShipCameraScript::awake() {
    instance = this;
    thisTransform = transform();
    thisCamera = getComponent<Camera>();
    if (thisCamera) thisCamera->farClipPlane = GameSettings::visibilityDistance;
}

void ShipCameraScript::start() {
    if (thisCamera) {
        // The field of view found on the camera becomes the widest zoom and the value that leaving
        // the zoom view returns to.
        defaultZoom = currentZoom = thisCamera->fieldOfView;
        minFieldOfView = CameraZoom::narrowestForCurrentVehicle(defaultZoom, minFieldOfView, zoomStep);
    }
    if (underWaterPartcles) underWaterPartcles->setActive(isUnderwater);
}

void ShipCameraScript::onDestroy() {
    // Clears the shared instance only if it is still this one, so a newer camera that has already
    // registered keeps its place.
    if (instance.get() == this) instance.reset();
}

// ---------------------------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------------------------

void ShipCameraScript::setup(Transform* defaultPosition, Transform* zoomPosition,
                             Transform* defaultUnderWaterPosition, float turnLimit) {
    cameraPositions.defaultPosition = defaultPosition;
    cameraPositions.zoomPosition = zoomPosition;
    cameraPositions.defaultUnderWaterPosition = defaultUnderWaterPosition;
    onWaterMaxVerticalTurn = turnLimit;
    // Has to come after awake, which fetches thisCamera and writes the same clip distance from the
    // settings.
    if (GameManager::instance().gameType == GameManager::GameType::BATTLE && thisCamera)
        thisCamera->farClipPlane = battleFarClipDistance;
    // A new vehicle's view starts exactly on the mount, without a glide from wherever the camera
    // was.
    forceSetToPosition(defaultPosition);
}

Transform* ShipCameraScript::turnedTransformFor(Transform* mount) const {
    // Turning the mount itself makes the camera look round on the spot. Turning the mount's parent
    // swings the mount, and the camera with it, around the vehicle.
    return isZoomed || isUnderwater ? mount : mount->parent();
}

bool ShipCameraScript::isOnMount() const {
    const Transform* mount = transform()->parent();
    // The null test comes first because a camera without a parent would otherwise match a mount
    // that is not set.
    return mount &&
           (mount == cameraPositions.defaultPosition.get() || mount == cameraPositions.zoomPosition.get() ||
            mount == cameraPositions.defaultUnderWaterPosition.get());
}

// Keeps the camera's world pose while changing its parent; the offset left over is what
// glideOntoMount works off. A null mount changes nothing, so the camera keeps its former parent
// and turned transform.
void ShipCameraScript::setToPosition(Transform* mount) {
    if (!mount) return;
    transform()->setParent(mount, true);
    parentTransfrom = turnedTransformFor(mount);
}

void ShipCameraScript::forceSetToPosition(Transform* mount) {
    if (!mount) return;
    transform()->setParent(mount, true);
    transform()->setLocalPosition(Vec3::zero);
    transform()->setLocalRotation(Rotations::identity());
    parentTransfrom = turnedTransformFor(mount);
}

void ShipCameraScript::setZoom(bool isZoom) {
    isZoomed = isZoom;
    // Entering the zoom view leaves the field of view alone; zoomIn and zoomOut change it from
    // there. Under water there is no zoom mount, so the camera takes the underwater mount and the
    // default field of view even when isZoom is true.
    if (isZoom && !isUnderwater) {
        setToPosition(cameraPositions.zoomPosition);
        return;
    }
    setToPosition(isUnderwater ? cameraPositions.defaultUnderWaterPosition : cameraPositions.defaultPosition);
    currentZoom = defaultZoom;
    isZooming = true;
}

void ShipCameraScript::zoomIn() {
    // Changes only the target. The isZooming flag makes lateUpdate animate the camera's field of
    // view until animateFieldOfView returns false.
    currentZoom = CameraZoom::steppedZoom(currentZoom, -zoomStep, minFieldOfView, defaultZoom);
    isZooming = true;
}

void ShipCameraScript::zoomOut() {
    currentZoom = CameraZoom::steppedZoom(currentZoom, zoomStep, minFieldOfView, defaultZoom);
    isZooming = true;
}

// Toggles the underwater view. Zoom is dropped first, while isUnderwater still has its old value,
// so the field of view resets; the flag then flips and the camera moves to the mount of the new
// view.
void ShipCameraScript::setUnderWater() {
    setZoom(false);
    isUnderwater = !isUnderwater;
    setToPosition(isUnderwater ? cameraPositions.defaultUnderWaterPosition : cameraPositions.defaultPosition);
    if (underWaterPartcles) underWaterPartcles->setActive(isUnderwater);
}

float ShipCameraScript::yPosition() const { return transform()->position().y; }

Vector3 ShipCameraScript::forward() const {
    // Uses the turned transform because the camera itself may still be gliding and point elsewhere
    // for a moment.
    return parentTransfrom ? parentTransfrom->forward() : transform()->forward();
}

// ---------------------------------------------------------------------------------------------
// Every frame
// ---------------------------------------------------------------------------------------------

void ShipCameraScript::lateUpdate() {
    const float dt = Time::deltaTime();
    // Runs first, so that with a lost vehicle look and glide find no transform to turn and no
    // mount in the same frame.
    leaveLostVehicle();
    Registry::cameraRotation = transform()->rotation();
    if (isZooming && thisCamera)
        isZooming = CameraZoom::animateFieldOfView(*thisCamera, currentZoom, zoomSpeed, dt);
    // In the zoom view the look input turns the main gun, not the camera.
    if (parentTransfrom && (isUnderwater || !isZoomed)) look(dt);
    glideOntoMount(dt);
    // Must follow the glide, which writes the local position and could put the camera below the
    // limit again.
    keepAboveWater();
}

void ShipCameraScript::keepAboveWater() {
    if (isUnderwater) return;
    Transform* self = transform();
    Vector3 p = self->position();
    if (p.y >= minHeightAboveWater) return;
    p.y = minHeightAboveWater;
    self->setPosition(p);
}

void ShipCameraScript::leaveLostVehicle() {
    const WaterVehicleScript* vehicle = GameManager::instance().currentVehicleScript.get();
    // After the detach below, isChildOf is false, so this happens once for each lost vehicle.
    if (!vehicle || vehicle->health > 0.0f || !transform()->isChildOf(vehicle->transform())) return;
    // The camera stays where the vehicle was lost instead of sinking with it, so that the end
    // pages have the scene behind them.
    transform()->setParent(nullptr, true);
    parentTransfrom = nullptr;
}

void ShipCameraScript::look(float dt) {
    const Vector2 input = InputManager::lookDirection;
    const Vector3 euler = parentTransfrom->localEulerAngles();
    float pitchDegrees = euler.x;
    float yawDegrees = euler.y;
    // With rotationSpeed 2, input 10 and dt 0.02 the yaw changes by 0.4 degrees.
    if (input.x != 0.0f) yawDegrees += dt * rotationSpeed * input.x;
    if (!pitchBlocked(pitchDegrees, input.y)) pitchDegrees -= dt * rotationSpeed * input.y;
    // Roll is written as zero, so the view gathers no tilt to the side relative to its parent.
    parentTransfrom->setLocalRotation(Rotations::euler(pitchDegrees, yawDegrees, 0.0f));
}

bool ShipCameraScript::pitchBlocked(float pitchDegrees, float lookY) const {
    // Positive look input tilts the view up (the pitch angle falls), negative tilts it down.
    const float s = sinDegrees(pitchDegrees);
    const float c = cosDegrees(pitchDegrees);
    if (isUnderwater) {
        // No higher than one step past horizontal, no lower than just short of straight down.
        return (lookY > 0.0f && s < 0.0f) || (lookY < 0.0f && c < underwaterDownLimitCosine);
    }
    // The vehicle's limit onWaterMaxVerticalTurn is compared with a sine, so it is not in degrees:
    // 0.5 stops the downward turn at 30 degrees.
    return (lookY > 0.0f && s < standardUpLimitSine) ||
           (lookY < 0.0f && (c < standardDownLimitCosine || s > onWaterMaxVerticalTurn));
}

void ShipCameraScript::glideOntoMount(float dt) {
    Transform* self = transform();
    const Vector3 offset = self->localPosition();
    const Quaternion turn = self->localRotation();
    // Without a mount there is nothing to glide onto: the camera stays where the scene put it.
    if (!isOnMount() || (offset == Vec3::zero && isIdentity(turn))) return;
    // The share of the remaining offset and turn removed in this frame: at 0.1, an offset of 2
    // becomes 1.8, then 1.62.
    const float t = glideRate * dt;
    Vector3 nextOffset = Vectors::lerp(offset, Vec3::zero, t);
    // Shrinking by a share never quite reaches zero, so a small rest is set to exactly zero, the
    // value that the early return above tests for.
    if (Vectors::magnitude(nextOffset) < glideSnapDistance) nextOffset = Vec3::zero;
    self->setLocalPosition(nextOffset);
    Quaternion nextTurn = Rotations::lerp(turn, Rotations::identity(), t);
    if (Vectors::magnitude(Rotations::eulerAngles(nextTurn)) < glideSnapDegrees)
        nextTurn = Rotations::identity();
    self->setLocalRotation(nextTurn);
}

void ShipCameraScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("cameraPositions", cameraPositions);
    v.field("isZoomed", isZoomed);
    v.field("isUnderwater", isUnderwater);
    v.field("zoomSpeed", zoomSpeed);
    v.field("zoomStep", zoomStep);
    v.field("minFieldOfView", minFieldOfView);
    v.field("rotationSpeed", rotationSpeed);
    v.field("onWaterMaxVerticalTurn", onWaterMaxVerticalTurn);
    v.field("underWaterPartcles", underWaterPartcles);
}

} // namespace iw
