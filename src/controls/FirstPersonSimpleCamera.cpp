/*
 * Moves a first-person body by mouse and keyboard. Each frame turns the view, stores the wanted
 * direction and starts jumps; the physics step then turns that stored direction into forces and
 * chooses between gravity and swimming. Touching ground or an obstacle makes the next jump
 * possible.
 */
#include "controls/FirstPersonSimpleCamera.h"

#include <cmath>
#include <numeric>

#include "platform/fields.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"

namespace iw {

namespace {
// Two keys for the same direction count once, and opposite directions held together cancel to 0.
float keyAxis(const char* positive, const char* positiveAlt, const char* negative, const char* negativeAlt) {
    float v = 0;
    if (Input::getKey(positive) || Input::getKey(positiveAlt)) v += 1;
    if (Input::getKey(negative) || Input::getKey(negativeAlt)) v -= 1;
    return v;
}
} // namespace

void FirstPersonSimpleCamera::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    // The enum passes through an int so that a visitor that writes to the field can change it too.
    int a = static_cast<int>(axes);
    v.field("axes", a);
    axes = static_cast<RotationAxes>(a);
    v.field("sensitivityX", sensitivityX);
    v.field("sensitivityY", sensitivityY);
    v.field("minimumX", minimumX);
    v.field("maximumX", maximumX);
    v.field("minimumY", minimumY);
    v.field("maximumY", maximumY);
    v.field("frameCounter", frameCounter);
    v.field("walkingSpeed", walkingSpeed);
    v.field("walkingSnappyness", walkingSnappyness);
}

float FirstPersonSimpleCamera::ClampAngle(float angle, float min, float max) {
    // The remainder keeps its sign, so 370 becomes 10 and -370 becomes -10 before the limits
    // apply.
    return std::clamp(std::fmod(angle, 360.0f), min, max);
}

void FirstPersonSimpleCamera::start() {
    _body = getComponent<Rigidbody>();
    originalRotation = transform()->localRotation();
    waterBody = GameObject::findWithTag("Water");
}

float FirstPersonSimpleCamera::smoothed(std::deque<float>& list, float& rotation, float axis,
                                        float sensitivity, float min, float max) {
    rotation += axis * sensitivity;
    list.push_back(rotation);
    // The window keeps at most frameCounter - 1 values, so frameCounter has to be at least 2 for
    // one to remain to average.
    if (static_cast<int>(list.size()) >= frameCounter) list.pop_front();
    float average = std::accumulate(list.begin(), list.end(), 0.0f) / static_cast<float>(list.size());
    return ClampAngle(average, min, max);
}

float FirstPersonSimpleCamera::waterHeight() const {
    GameObject* water = waterBody.get();
    return water ? water->transform()->position().y : 0.0f;
}

void FirstPersonSimpleCamera::update() {
    // Mouse look, smoothed over the last frames.
    Vector2 mouse = Input::mousePosition();
    // The first frame has no earlier position to compare with, so it counts as no movement and the
    // view does not jump.
    Vector2 delta = _haveMouse ? (mouse - _lastMouse) * mouseAxisScale : Vector2(0, 0);
    _lastMouse = mouse;
    _haveMouse = true;
    // The view is rebuilt from the starting rotation each frame, so the angles are totals, not
    // increments. Yaw is applied before pitch, which makes the pitch tilt about the already turned
    // sideways axis.
    Quaternion look = originalRotation;
    if (axes != RotationAxes::MouseY) {
        rotAverageX = smoothed(rotArrayX, rotationX, delta.x, sensitivityX, minimumX, maximumX);
        look = look * Rotations::angleAxis(rotAverageX, Vector3(0, 1, 0));
    }
    if (axes != RotationAxes::MouseX) {
        rotAverageY = smoothed(rotArrayY, rotationY, delta.y, sensitivityY, minimumY, maximumY);
        look = look * Rotations::angleAxis(rotAverageY, Vector3(-1, 0, 0));
    }
    transform()->setLocalRotation(look);

    // Walking, turned by the view.
    Vector3 wish(keyAxis("d", "right", "a", "left"), 0, keyAxis("w", "up", "s", "down"));
    Camera* cam = Camera::main();
    Quaternion facing = cam ? cam->transform()->rotation() : transform()->rotation();
    // The view's pitch counts as well: looking down while walking forward gives the direction a
    // downward part, which swimming uses.
    movementDirection = facing * wish;
    if (Rigidbody* body = _body.get())
        body->movePosition(body->position() + movementDirection * walkFactor * Time::deltaTime());

    m_IsSwimming = transform()->position().y < waterHeight() - swimDepth;
    if (Input::getKeyDown("space") && !m_IsJumping && !m_IsUnderwater)
        if (Rigidbody* body = _body.get()) {
            body->addForce(Vector3(0, jumpImpulse, 0), ForceMode::Impulse);
            // Leaving the ground is when the jump begins; landing again ends it.
            m_IsJumping = true;
        }
}

void FirstPersonSimpleCamera::fixedUpdate() {
    Rigidbody* body = _body.get();
    if (!body) return;
    const bool gravity = !m_IsUnderwater && !m_IsSwimming;
    // The push is proportional to the gap between wanted and actual velocity: 5 wanted, 3 actual
    // and a snappyness of 10 give an acceleration of 20. With no key held it brakes the body.
    Vector3 force = movementDirection * walkingSpeed - body->velocity();
    // Without this the correction would also brake falls and jumps; in water it stays, and holds
    // the body's depth.
    if (gravity) force.y = 0;
    body->addForce(force * walkingSnappyness, ForceMode::Acceleration);
    body->setUseGravity(gravity);
    if (m_IsUnderwater) {
        if (Input::getKey("space")) body->addForce(Vector3(0, diveAcceleration, 0), ForceMode::Acceleration);
        if (Input::getKey("c")) body->addForce(Vector3(0, -diveAcceleration, 0), ForceMode::Acceleration);
    }
}

void FirstPersonSimpleCamera::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.get();
    if (other && (other->tag() == "Terrain" || other->tag() == "Obstacle")) m_IsJumping = false;
}

} // namespace iw
