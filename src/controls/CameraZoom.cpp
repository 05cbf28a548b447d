/*
 * Steps a camera's field of view and glides it there. The zoom calls only move the goal and raise
 * a class-wide flag; the per-frame update does the moving until the animation reports that it has
 * arrived. The limits are worked out before the first frame, from the camera's own starting view
 * and the current vehicle.
 */
#include "controls/CameraZoom.h"

#include <cmath>

#include "data/Vehicle.h"
#include "game/GameManager.h"
#include "platform/fields.h"
#include "platform/render.h"
#include "platform/time.h"

namespace iw {

float CameraZoom::narrowestFieldOfView(float fieldOfView, float minFieldOfView, float zoomStep,
                                       float zoomDistance) {
    // From 60 down to 5 degrees there are 11 steps; a zoomDistance of 0.5 leaves 5 of them, so
    // with a zoomStep of 5 the result is 35.
    const float steps = std::floor((fieldOfView - minFieldOfView) / rangeStepDegrees);
    const float usable = std::floor(zoomDistance * steps);
    return fieldOfView - zoomStep * usable;
}

float CameraZoom::narrowestForCurrentVehicle(float fieldOfView, float minFieldOfView, float zoomStep) {
    const Vehicle* vehicle = GameManager::instance().getCurrentVehicleModel();
    if (!vehicle) return minFieldOfView;
    return narrowestFieldOfView(fieldOfView, minFieldOfView, zoomStep, vehicle->zoomDistance);
}

bool CameraZoom::animateFieldOfView(Camera& camera, float goal, float speed, float dt) {
    // Covers a share of what is left, so the glide slows near the goal and needs the snap below to
    // end: at speed 4 and dt 0.02, going from 60 to 50 first gives 59.2.
    camera.fieldOfView = Mathf::lerp(camera.fieldOfView, goal, speed * dt);
    if (std::fabs(camera.fieldOfView - goal) > speed) return true;
    camera.fieldOfView = goal;
    return false;
}

float CameraZoom::steppedZoom(float zoom, float delta, float narrowest, float widest) {
    return Mathf::clamp(zoom + delta, narrowest, widest);
}

void CameraZoom::awake() { thisCamera = getComponent<Camera>(); }

void CameraZoom::start() {
    if (!thisCamera) return;
    defaultZoom = currentZoom = thisCamera->fieldOfView;
    // The configured minimum goes in as the lower end of the range and is then replaced by the
    // vehicle's own limit.
    minFieldOfView = narrowestForCurrentVehicle(defaultZoom, minFieldOfView, zoomStep);
}

void CameraZoom::update() {
    if (isZooming && thisCamera)
        isZooming = animateFieldOfView(*thisCamera, currentZoom, zoomSpeed, Time::deltaTime());
}

void CameraZoom::zoomIn() {
    currentZoom = steppedZoom(currentZoom, -zoomStep, minFieldOfView, defaultZoom);
    isZooming = true;
}

void CameraZoom::zoomOut() {
    currentZoom = steppedZoom(currentZoom, zoomStep, minFieldOfView, defaultZoom);
    isZooming = true;
}

void CameraZoom::disableZoom() {
    currentZoom = defaultZoom;
    isZooming = true;
    isInZoomedState = false;
}

void CameraZoom::enableZoom() { isInZoomedState = true; }

void CameraZoom::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("zoomSpeed", zoomSpeed);
    v.field("zoomStep", zoomStep);
    v.field("minFieldOfView", minFieldOfView);
}

} // namespace iw
