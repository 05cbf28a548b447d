#pragma once
// A first-person walker with mouse look for looking round a level: walks on land, swims at the
// surface, dives and climbs under water, jumps from the ground. A development tool (F2 switches to
// it), not a control of the game. Lives on a rigid body that carries the camera.
#include <deque>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Rigidbody;

class FirstPersonSimpleCamera : public Component {
public:
    enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };
    RotationAxes axes = RotationAxes::MouseXAndY;
    float sensitivityX = 15, sensitivityY = 15;
    float minimumX = -360, maximumX = 360;
    float minimumY = -60, maximumY = 60;
    float rotationX = 0, rotationY = 0;
    std::deque<float> rotArrayX, rotArrayY;
    float rotAverageX = 0, rotAverageY = 0;
    int frameCounter = 20;
    Quaternion originalRotation{1, 0, 0, 0};
    bool m_IsSwimming = false, m_IsUnderwater = false, m_IsJumping = false;
    Vector3 movementDirection{0, 0, 0};
    float walkingSpeed = 5, walkingSnappyness = 50;
    /// The object tagged "Water", found before the first frame (its height is the surface).
    Ref<GameObject> waterBody;

    static constexpr float walkFactor = 9.0f;
    static constexpr float swimDepth = 0.5f;
    static constexpr float jumpImpulse = 400.0f;
    static constexpr float diveAcceleration = 80.0f;
    /// Mouse axes in the usual units: pixels moved this frame × this.
    static constexpr float mouseAxisScale = 0.1f;

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const Collision& collision) override;

    // For water volumes to call.
    void inWater() { m_IsSwimming = true; }
    void outOfWater() { m_IsSwimming = false; }
    void underWater() { m_IsUnderwater = true; }
    void aboveWater() { m_IsUnderwater = false; }

    /// The remainder of angle / 360 (keeping its sign), clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);

private:
    float smoothed(std::deque<float>& list, float& rotation, float axis, float sensitivity, float min,
                   float max);
    float waterHeight() const;
    Ref<Rigidbody> _body;
    Vector2 _lastMouse{0, 0};
    bool _haveMouse = false;
};

} // namespace iw
