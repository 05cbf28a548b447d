/*
 * Keeps two sets of yaw, tilt and zoom: the desired one, which keys and button steps change, and
 * the shown one, which eases after it each frame. The shown values then go to a chain of
 * transforms: the pivot takes the yaw, the height transform the tilt and the camera its distance.
 * Last, the root may drift after a target. Input code therefore writes only the desired values,
 * and the movement stays smooth.
 */
#include "controls/LevelOrbitCamera.h"

#include <algorithm>

#include "platform/fields.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/time.h"

namespace iw {

void LevelOrbitCamera::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("ZoomInKeyCode", ZoomInKeyCode);
    v.field("ZoomOutKeyCode", ZoomOutKeyCode);
    v.field("RotateUpKeyCode", RotateUpKeyCode);
    v.field("RotateDownKeyCode", RotateDownKeyCode);
    v.field("RotateLeftKeyCode", RotateLeftKeyCode);
    v.field("RotateRightKeyCode", RotateRightKeyCode);
    v.field("ViewCameraTargetRotationY", ViewCameraTargetRotationY);
    v.field("ViewCameraRotationX", ViewCameraRotationX);
    v.field("ViewCameraZoomDistance", ViewCameraZoomDistance);
    v.field("DesiredCameraTargetRotationY", DesiredCameraTargetRotationY);
    v.field("DesiredCameraRotationX", DesiredCameraRotationX);
    v.field("DesiredCameraZoomDistance", DesiredCameraZoomDistance);
    v.field("ViewCameraRotationYSpeed", ViewCameraRotationYSpeed);
    v.field("ViewCameraRotationXSpeed", ViewCameraRotationXSpeed);
    v.field("ViewCameraZoomSpeed", ViewCameraZoomSpeed);
    v.field("ViewCameraZoomMIN", ViewCameraZoomMIN);
    v.field("ViewCameraZoomMAX", ViewCameraZoomMAX);
    v.field("ViewCameraTargetTransform", ViewCameraTargetTransform);
    v.field("ViewCameraHeightTransform", ViewCameraHeightTransform);
    v.field("ViewCameraTransform", ViewCameraTransform);
    v.field("LockToTargetTransform", LockToTargetTransform);
    v.field("TargetTransform", TargetTransform);
    v.field("TrackingSpeed", TrackingSpeed);
    v.field("TrackingYOffset", TrackingYOffset);
}

void LevelOrbitCamera::start() { myTransform = transform(); }

void LevelOrbitCamera::update() { UpdateViewerCamera(); }

// Every key or button tilt passes through here, so the desired angle stays within ±75 degrees,
// short of the vertical, where looking at the pivot would have no clear up direction.
void LevelOrbitCamera::tilt(float delta) {
    DesiredCameraRotationX = std::clamp(DesiredCameraRotationX + delta, -tiltLimit, tiltLimit);
}

// Only the desired distance is clamped. The shown one starts at 3, below the minimum of 8, and
// eases out to it.
void LevelOrbitCamera::zoom(float delta) {
    DesiredCameraZoomDistance =
        std::clamp(DesiredCameraZoomDistance + delta, ViewCameraZoomMIN, ViewCameraZoomMAX);
}

// Sets the desired view only, so the camera glides to the defaults instead of jumping.
void LevelOrbitCamera::ResetViewCameraToDefaults() {
    DesiredCameraTargetRotationY = 45;
    DesiredCameraRotationX = -45;
    DesiredCameraZoomDistance = 16;
}

void LevelOrbitCamera::RotateCameraCounterClockwise() {
    // With the default speed of 60 one step is 0.1 × 60 = 6 degrees. The yaw is not wrapped at
    // 360, so the easing never meets a jump from 359 to 0.
    DesiredCameraTargetRotationY += stepShare * ViewCameraRotationYSpeed;
}
void LevelOrbitCamera::RotateCameraClockwise() {
    DesiredCameraTargetRotationY -= stepShare * ViewCameraRotationYSpeed;
}
void LevelOrbitCamera::RotateCameraUp() { tilt(-stepShare * ViewCameraRotationXSpeed); }
void LevelOrbitCamera::RotateCameraDown() { tilt(stepShare * ViewCameraRotationXSpeed); }
// A zoom step is a share of the largest distance: 0.1 × 28 = 2.8 units, so from 16 the desired
// distance becomes 13.2.
void LevelOrbitCamera::ZoomCameraIn() { zoom(-stepShare * ViewCameraZoomMAX); }
void LevelOrbitCamera::ZoomCameraOut() { zoom(stepShare * ViewCameraZoomMAX); }

void LevelOrbitCamera::UpdateViewerCamera() {
    const float dt = Time::deltaTime();
    if (Input::getKey(RotateLeftKeyCode)) DesiredCameraTargetRotationY += ViewCameraRotationYSpeed * dt;
    if (Input::getKey(RotateRightKeyCode)) DesiredCameraTargetRotationY -= ViewCameraRotationYSpeed * dt;
    if (Input::getKey(RotateUpKeyCode)) tilt(-ViewCameraRotationXSpeed * dt);
    if (Input::getKey(RotateDownKeyCode)) tilt(ViewCameraRotationXSpeed * dt);
    if (Input::getKey(ZoomInKeyCode)) zoom(-ViewCameraZoomSpeed * dt);
    if (Input::getKey(ZoomOutKeyCode)) zoom(ViewCameraZoomSpeed * dt);

    // Each frame closes a share dt of the remaining gap: at dt 0.02, a yaw of 15 with 45 desired
    // moves to 15.6. The steps shrink as the gap does.
    ViewCameraTargetRotationY = Mathf::lerp(ViewCameraTargetRotationY, DesiredCameraTargetRotationY, dt);
    ViewCameraRotationX = Mathf::lerp(ViewCameraRotationX, DesiredCameraRotationX, dt);
    // Zoom eases at half that rate: at dt 0.02, a distance of 3 with 8 desired becomes 3.05.
    ViewCameraZoomDistance = Mathf::lerp(ViewCameraZoomDistance, DesiredCameraZoomDistance, 0.5f * dt);

    if (Transform* pivot = ViewCameraTargetTransform.get())
        pivot->setRotation(Rotations::euler(0, ViewCameraTargetRotationY, 0));
    if (Transform* height = ViewCameraHeightTransform.get())
        height->setLocalRotation(Rotations::euler(ViewCameraRotationX, 0, 0));
    if (Transform* cam = ViewCameraTransform.get()) {
        cam->setLocalPosition(Vector3(0, 0, ViewCameraZoomDistance));
        // Comes after the yaw, tilt and distance are set, because the camera's world position
        // depends on all three.
        if (Transform* pivot = ViewCameraTargetTransform.get()) cam->lookAt(pivot->position());
    }
    Transform* root = myTransform.get();
    Transform* target = TargetTransform.get();
    // With the defaults and dt 0.02 the root covers 4% of the way to a point two units below the
    // target, so it trails a moving target.
    if (LockToTargetTransform && root && target)
        root->setPosition(Vectors::lerp(root->position(), target->position() + Vector3(0, TrackingYOffset, 0),
                                        TrackingSpeed * dt));
}

} // namespace iw
