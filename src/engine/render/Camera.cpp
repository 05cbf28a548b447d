// Camera math in the world's conventions: the camera looks along its +z with +y up and +x to the
// right, which is also the orientation of the GL clip space, so no axis is flipped anywhere.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/World.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/render.h"

namespace iw {

namespace {

// Weak handles: a world torn down without hooks must not leave anything dangling here.
std::vector<Ref<Camera>>& enabledCameras() {
    // Order of enabling is kept here, and it breaks ties between cameras of equal depth in main()
    // and allCameras().
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

// False when there is no current world; `c` itself must not be null.
bool inCurrentWorld(const Component* c) {
    return World::current() && &c->gameObject()->world() == World::current();
}

constexpr float kMinDepth = 1e-6f;

} // namespace

void Camera::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("fieldOfView", fieldOfView);
    v.field("nearClipPlane", nearClipPlane);
    v.field("farClipPlane", farClipPlane);
    v.field("orthographic", orthographic);
    v.field("orthographicSize", orthographicSize);
    v.field("depth", depth);
    v.field("cullingMask", cullingMask);
    v.field("clearDepthOnly", clearDepthOnly);
    v.field("backgroundColor", backgroundColor);
}

// Drops dead handles first, then adds this camera unless it is already listed, so enabling twice
// leaves one entry.
void Camera::onEnable() {
    auto& list = enabledCameras();
    std::erase_if(list, [](const Ref<Camera>& r) { return !r; });
    if (std::none_of(list.begin(), list.end(), [this](const auto& r) { return r.get() == this; }))
        list.emplace_back(this);
}

void Camera::onDisable() {
    std::erase_if(enabledCameras(), [this](const Ref<Camera>& r) { return !r || r.get() == this; });
}

// At least 1, so that aspect() and the screen conversions below never divide by zero.
int Camera::pixelWidth() const { return std::max(1, Screen::width()); }
int Camera::pixelHeight() const { return std::max(1, Screen::height()); }

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

// The inverse of the camera's placement: undo the position, then the rotation. The conjugate is
// the inverse only for a unit quaternion, and the transform's scale plays no part.
Matrix4 Camera::viewMatrix() const {
    const Transform* t = transform();
    return glm::mat4_cast(glm::conjugate(t->rotation())) * glm::translate(Matrix4(1.0f), -t->position());
}

// orthographicSize is half the visible height: 5 at an aspect of 2 shows 10 by 20 units.
// fieldOfView is the vertical angle in degrees.
Matrix4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad, aspect(), nearClipPlane, farClipPlane);
}

// x and y run 0..1 across the view, so a clip x/w of 0 gives 0.5. z is the distance along the view
// axis rather than a depth-buffer value, which lets viewportToWorldPoint() undo the conversion; it
// is negative behind the camera.
Vector3 Camera::worldToViewportPoint(const Vector3& world) const {
    Vector4 view = viewMatrix() * Vector4(world, 1.0f);
    Vector4 clip = projectionMatrix() * view;
    // A point in the camera's own plane has w near 0 in perspective; the floor gives huge but
    // finite coordinates.
    float w = std::abs(clip.w) < kMinDepth ? kMinDepth : clip.w;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
    Vector3 v = worldToViewportPoint(world);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vector3 Camera::viewportToWorldPoint(const Vector3& viewport) const {
    // Half extents of the view at the given distance.
    float halfH =
        orthographic ? orthographicSize : viewport.z * std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float halfW = halfH * aspect();
    Vector3 local((viewport.x * 2.0f - 1.0f) * halfW, (viewport.y * 2.0f - 1.0f) * halfH, viewport.z);
    const Transform* t = transform();
    return t->position() + t->rotation() * local;
}

Vector3 Camera::screenToWorldPoint(const Vector3& screen) const {
    return viewportToWorldPoint({screen.x / pixelWidth(), screen.y / pixelHeight(), screen.z});
}

// The ray starts on the near plane, not at the camera. Orthographic rays are all parallel;
// perspective ones fan out from the camera's position, which needs a near plane away from 0 to
// give a direction.
Ray Camera::viewportPointToRay(const Vector2& viewport) const {
    Vector3 nearPoint = viewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    Vector3 direction =
        orthographic ? transform()->forward() : glm::normalize(nearPoint - transform()->position());
    return Ray{nearPoint, direction};
}

Ray Camera::screenPointToRay(const Vector2& screen) const {
    return viewportPointToRay({screen.x / pixelWidth(), screen.y / pixelHeight()});
}

namespace {
// The order matters: null and dead cameras are ruled out before their game object is asked for its
// world.
bool running(const Camera* c) { return c && c->isAlive() && inCurrentWorld(c) && c->isActiveAndEnabled(); }
} // namespace

Camera* Camera::main() {
    // The first of allCameras() tagged "MainCamera", found without building and sorting the list:
    // every ship asks every physics step.
    Camera* first = nullptr;
    // The strict comparison keeps the earlier enabled camera on equal depth, as the stable sort in
    // allCameras() does.
    for (const Ref<Camera>& r : enabledCameras())
        if (Camera* c = r.get();
            running(c) && c->compareTag("MainCamera") && (!first || c->depth < first->depth))
            first = c;
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (const Ref<Camera>& r : enabledCameras())
        if (Camera* c = r.get(); running(c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

} // namespace iw
