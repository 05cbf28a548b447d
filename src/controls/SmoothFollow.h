#pragma once
// A general chase camera: it keeps behind and above its target, turning and climbing with damping,
// and looks at the target's offset point. It moves in the physics step, in step with the target.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Rigidbody;

class SmoothFollow : public Component {
public:
    Ref<Transform> target;
    /// Distance behind and height above the target.
    float distance = 10.0f;
    float height = 5.0f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    /// The point looked at, in the target's yaw frame.
    Vector3 offset{0.0f, 0.0f, 0.0f};
    /// The target's rigid body; taken from the target after the first frame when not set.
    Ref<Rigidbody> vehicleRigidBody;
    Ref<Transform> cameraTransform;
    float positionChangeSpeed = 0.5f;

    /// Engine hook, once before the first frame: at the end of that frame takes the target's rigid
    /// body (unless set) and its own transform.
    void start() override;
    /// Engine hook, every physics step while a target and its rigid body exist: moves towards the
    /// chase point and looks at the target.
    void fixedUpdate() override;

    /// Follows `newTarget`, scaling the distance, the height and the offset's height by `scale`.
    void changeTarget(Transform* newTarget, float scale);

    void visitFields(FieldVisitor& v) override;

    /// The chase point is lowered by this share of the target's forward climb.
    static constexpr float forwardTiltDrop = 0.3f;
    /// Share of positionChangeSpeed used while the camera is farther than `distance`.
    static constexpr float farApproachFactor = 0.1f;

private:
    Routine takeTargetAfterFirstFrame();
};

} // namespace iw
