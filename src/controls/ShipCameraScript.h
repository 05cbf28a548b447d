#pragma once
// The game's main camera. It rides on mount points of the player's vehicle and offers three views:
// the standard view (orbiting the vehicle from a pivot), the zoom view (from the zoom mount, with a
// stepped telephoto field of view; the look input then turns the main gun instead) and the
// underwater view (from a mount below the waterline, with underwater particles). The look pad turns
// it; the HUD switches views and zoom; guns, torpedo aiming and the waypointer read its direction.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Camera;

class ShipCameraScript : public Component {
public:
    /// The mounts on the player's vehicle.
    struct CameraPositions {
        Ref<Transform> defaultPosition;
        Ref<Transform> zoomPosition;
        Ref<Transform> defaultUnderWaterPosition;
        void visitFields(FieldVisitor& v);
    };

    /// The camera created last; null when it is gone.
    static inline Ref<ShipCameraScript> instance;
    /// A field-of-view animation is running.
    static inline bool isZooming = false;

    CameraPositions cameraPositions;
    Ref<Transform> thisTransform;
    Ref<Camera> thisCamera;
    /// What the look input turns: the pivot (parent of the default mount) in the standard view,
    /// the mount itself in the zoom and underwater views; null before setup.
    Ref<Transform> parentTransfrom;
    bool isZoomed = false;
    bool isUnderwater = false;
    /// Field-of-view animation rate, and the tolerance at which the animation snaps to its goal.
    float zoomSpeed = 0.1f;
    /// Degrees of field of view per zoom press.
    float zoomStep = 5.0f;
    /// The camera's field of view before the first frame (the widest zoom).
    float defaultZoom = 0.0f;
    /// The field of view the animation moves towards.
    float currentZoom = 0.0f;
    /// Narrowest field of view; recomputed before the first frame from the player's vehicle.
    float minFieldOfView = 5.0f;
    /// Degrees per second per unit of look input.
    float rotationSpeed = 5.0f;
    /// Limit on the downward tilt in the standard view, as a sine.
    float onWaterMaxVerticalTurn = 0.1f;
    /// Shown only in the underwater view.
    Ref<GameObject> underWaterPartcles;

    /// Engine hook, when created: becomes `instance`, takes its transform and camera and sets the
    /// far clip distance to the visibility distance.
    void awake() override;
    /// Engine hook, once before the first frame: the camera's field of view becomes the widest zoom;
    /// the narrowest follows from the current vehicle's zoomDistance. Hides the underwater particles
    /// outside the underwater view.
    void start() override;
    /// Engine hook, every frame after all updates (after the player's behaviour has published the
    /// pose): publishes the camera's rotation in Registry, animates the field of view, turns the
    /// view by the look input and glides the camera onto its mount.
    void lateUpdate() override;
    /// Engine hook, when destroyed: stops being `instance`.
    void onDestroy() override;

    /// Called by the player vehicle's view configuration: the three mounts and the downward turn
    /// limit; in a battle the far clip distance grows to battleFarClipDistance. Snaps onto the
    /// default mount.
    void setup(Transform* defaultPosition, Transform* zoomPosition, Transform* defaultUnderWaterPosition,
               float onWaterMaxVerticalTurn);
    /// Enters (true) or leaves (false) the zoom view. Leaving animates the field of view back to
    /// the widest.
    void setZoom(bool isZoom);
    /// One zoom step narrower or wider, within [minFieldOfView, defaultZoom].
    void zoomIn();
    void zoomOut();
    /// Toggles the underwater view (leaving the zoom view first).
    void setUnderWater();
    /// Moves the camera under `mount` keeping its world pose (it then glides onto the mount).
    void setToPosition(Transform* mount);
    /// Moves the camera under `mount` and onto it at once.
    void forceSetToPosition(Transform* mount);

    /// The camera's world height.
    float yPosition() const;
    /// The aim direction: the forward of what the look input turns (the camera's own before setup).
    Vector3 forward() const;

    void visitFields(FieldVisitor& v) override;

    static constexpr float battleFarClipDistance = 1500.0f;
    /// The glide onto a mount covers this share of the rest per second.
    static constexpr float glideRate = 10.0f;
    /// Below these the glide ends on the mount: offset length, length of the Euler-angle vector.
    static constexpr float glideSnapDistance = 0.1f;
    static constexpr float glideSnapDegrees = 0.1f;
    /// Outside the underwater view the camera never goes lower than this above the sea, even when
    /// the hull rides up onto land and pitches its stern (and the camera mount) down.
    static constexpr float minHeightAboveWater = 1.5f;
    /// Standard view: sine of the highest upward tilt (about 5.7°) and cosine of the lowest
    /// downward one (about 25.8°).
    static constexpr float standardUpLimitSine = -0.1f;
    static constexpr float standardDownLimitCosine = 0.9f;
    /// Underwater view: the tilt stops just short of straight down.
    static constexpr float underwaterDownLimitCosine = 0.01f;

private:
    /// Detaches the camera from the player's vehicle once that vehicle is lost.
    void leaveLostVehicle();
    void look(float dt);
    bool pitchBlocked(float pitchDegrees, float lookY) const;
    /// Lifts the camera back over the sea when the hull's pitch would take it under.
    void keepAboveWater();
    void glideOntoMount(float dt);
    /// The camera hangs under one of the mounts of setup.
    bool isOnMount() const;
    /// What the look input turns for `mount` in the current view.
    Transform* turnedTransformFor(Transform* mount) const;
};

} // namespace iw
