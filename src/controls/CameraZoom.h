#pragma once
// A standalone telephoto zoom for a camera: the field of view steps between the camera's own
// (widest) and a narrowest one set by how far the player's vehicle may zoom, and glides towards
// the chosen step. Its class-wide zoomed state tells the torpedo aiming whether the player looks
// through the zoom. The zoom rules here are shared with the vehicle camera.
#include "platform/engine.h"

namespace iw {

class Camera;

class CameraZoom : public Component {
public:
    /// Field-of-view animation rate, and the tolerance at which the animation snaps to its goal.
    float zoomSpeed = 0.1f;
    /// Degrees of field of view per zoom step.
    float zoomStep = 5.0f;
    /// Narrowest field of view; recomputed before the first frame from the player's vehicle.
    float minFieldOfView = 5.0f;
    /// The camera's field of view before the first frame (the widest zoom).
    float defaultZoom = 0.0f;
    /// The field of view the animation moves towards.
    float currentZoom = 0.0f;
    Ref<Camera> thisCamera;

    /// A field-of-view animation of a CameraZoom is running.
    static inline bool isZooming = false;
    /// The player has switched to the zoomed view.
    static inline bool isInZoomedState = false;
    /// Answers isInZoomedState (read by the player's torpedo release).
    static bool isZoomed() { return isInZoomedState; }

    /// Engine hook, when created: takes the camera on the same object.
    void awake() override;
    /// Engine hook, once before the first frame: takes the camera's field of view as the widest zoom
    /// and limits the narrowest by the current vehicle's zoomDistance.
    void start() override;
    /// Engine hook, every frame: moves the field of view towards currentZoom while zooming.
    void update() override;

    /// One step narrower (zoomIn) or wider (zoomOut), within [minFieldOfView, defaultZoom].
    void zoomIn();
    void zoomOut();
    /// Back to the widest field of view, leaving the zoomed state.
    void disableZoom();
    void enableZoom();

    void visitFields(FieldVisitor& v) override;

    // Rules shared with the vehicle camera.

    /// Degrees per step of the zoom range, whatever zoomStep is.
    static constexpr float rangeStepDegrees = 5.0f;
    /// The narrowest field of view reachable from `fieldOfView`: of the 5-degree steps down to
    /// `minFieldOfView`, the share `zoomDistance` (0..1, rounded down) is usable, each press
    /// moving `zoomStep` degrees.
    static float narrowestFieldOfView(float fieldOfView, float minFieldOfView, float zoomStep,
                                      float zoomDistance);
    /// narrowestFieldOfView with the zoomDistance of the current vehicle in the catalogue;
    /// `minFieldOfView` unchanged when there is no such vehicle.
    static float narrowestForCurrentVehicle(float fieldOfView, float minFieldOfView, float zoomStep);
    /// One animation step of `camera`'s field of view towards `goal` at `speed` × `dt`; snaps to the
    /// goal once within `speed` of it. Returns whether the animation is still running.
    static bool animateFieldOfView(Camera& camera, float goal, float speed, float dt);
    /// `zoom` moved by `delta`, kept within [narrowest, widest].
    static float steppedZoom(float zoom, float delta, float narrowest, float widest);
};

} // namespace iw
