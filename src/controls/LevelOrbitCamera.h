#pragma once
// A keyboard orbit camera for looking round a level: turns, tilts and zooms about its pivot, and can
// follow a target object. A development tool (F2 switches to it), not a control of the game.
#include <string>

#include "platform/engine.h"

namespace iw {

class LevelOrbitCamera : public Component {
public:
    std::string ZoomInKeyCode = "e", ZoomOutKeyCode = "q";
    std::string RotateUpKeyCode = "w", RotateDownKeyCode = "s";
    std::string RotateLeftKeyCode = "a", RotateRightKeyCode = "d";
    float ViewCameraTargetRotationY = 15, ViewCameraRotationX = -45, ViewCameraZoomDistance = 3;
    float DesiredCameraTargetRotationY = 15, DesiredCameraRotationX = -45, DesiredCameraZoomDistance = 8;
    float ViewCameraRotationYSpeed = 60, ViewCameraRotationXSpeed = 60;
    float ViewCameraZoomSpeed = 30;
    float ViewCameraZoomMIN = 8, ViewCameraZoomMAX = 28;
    /// The pivot that turns (yaw), its child that tilts, and the camera placed along the tilted axis.
    Ref<Transform> ViewCameraTargetTransform;
    Ref<Transform> ViewCameraHeightTransform;
    Ref<Transform> ViewCameraTransform;
    bool LockToTargetTransform = false;
    Ref<Transform> TargetTransform;
    float TrackingSpeed = 2, TrackingYOffset = -2;
    Ref<Transform> myTransform;

    static constexpr float tiltLimit = 75.0f;
    /// A single step (a button press) is this share of a second of holding the key.
    static constexpr float stepShare = 0.1f;

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: takes the rig's root.
    void start() override;
    void update() override;

    // Single steps, for buttons.
    void ResetViewCameraToDefaults();
    void RotateCameraCounterClockwise();
    void RotateCameraClockwise();
    void RotateCameraUp();
    void RotateCameraDown();
    void ZoomCameraIn();
    void ZoomCameraOut();
    /// Every frame: the held keys move the desired view, the view eases towards it and the rig follows.
    void UpdateViewerCamera();

private:
    void tilt(float delta);
    void zoom(float delta);
};

} // namespace iw
