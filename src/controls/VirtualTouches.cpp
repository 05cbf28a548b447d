/*
 * Turns scripted presses into touch records. Presses, moves and releases only edit the stored
 * fingers; nextFrame is where phases advance, so it is to be called once per frame: a second call
 * would already report a new finger as Stationary or Ended. The camera and the controls are
 * cached, and looked up by name again when the cached one is missing or inactive.
 */
#include "controls/VirtualTouches.h"

#include <algorithm>

#include "controls/InputManager.h"

namespace iw {

int VirtualTouches::press(const std::string& control, const Vector2& offset) {
    GameObject* target = GameObject::find(control);
    if (!target) return -1;
    Finger f;
    f.id = _nextId++;
    f.control = control;
    f.anchor = target->transform();
    f.offset = offset;
    _fingers.push_back(f);
    return f.id;
}

void VirtualTouches::moveTo(int finger, const Vector2& offset) {
    // A lifting finger ignores moves, so it ends at the offset it had when released.
    if (Finger* f = find(finger); f && !f->lifting) f->offset = offset;
}

void VirtualTouches::release(int finger) {
    if (Finger* f = find(finger)) f->lifting = true;
}

void VirtualTouches::releaseAll() {
    for (Finger& f : _fingers)
        f.lifting = true;
}

bool VirtualTouches::isDown(int finger) const {
    const Finger* f = find(finger);
    return f && !f->lifting;
}

VirtualTouches::Finger* VirtualTouches::find(int finger) {
    // The result points into the vector, so it holds only until press adds a finger or nextFrame
    // erases one.
    auto it =
        std::find_if(_fingers.begin(), _fingers.end(), [finger](const Finger& f) { return f.id == finger; });
    return it == _fingers.end() ? nullptr : &*it;
}

const VirtualTouches::Finger* VirtualTouches::find(int finger) const {
    return const_cast<VirtualTouches*>(this)->find(finger);
}

Camera* VirtualTouches::camera() {
    if (Camera* c = _camera.get(); c && c->isActiveAndEnabled()) return c;
    GameObject* object = GameObject::find(InputManager::uiCameraName);
    _camera = object ? object->getComponent<Camera>() : nullptr;
    return _camera.get();
}

Transform* VirtualTouches::anchorOf(Finger& f) {
    if (Transform* t = f.anchor.get(); t && t->gameObject()->activeInHierarchy()) return t;
    GameObject* target = GameObject::find(f.control);
    f.anchor = target ? target->transform() : nullptr;
    return f.anchor.get();
}

std::vector<Touch> VirtualTouches::nextFrame() {
    std::vector<Touch> out;
    Camera* cam = camera();
    if (!cam) return out;
    for (Finger& f : _fingers) {
        Touch t;
        t.fingerId = f.id;
        Transform* anchor = anchorOf(f);
        if (!anchor) {
            // The control went away under the finger (a scene change): the platform cancels it.
            t.phase = Touch::Phase::Canceled;
            // The last reported position, or (0, 0) for a finger that had not begun.
            t.position = f.lastScreen;
            f.done = true;
            out.push_back(t);
            continue;
        }
        Vector3 centre = anchor->position();
        Vector3 screen =
            cam->worldToScreenPoint(Vector3(centre.x + f.offset.x, centre.y + f.offset.y, centre.z));
        t.position = Vector2(screen.x, screen.y);
        if (!f.begun) {
            t.phase = Touch::Phase::Began;
            f.begun = true;
        } else {
            // The delta includes movement of the control itself: a tap that began at x 100 on a
            // control now at 103 ends at 103 with a delta of 3.
            t.deltaPosition = t.position - f.lastScreen;
            if (f.lifting)
                t.phase = Touch::Phase::Ended;
            else
                t.phase = t.deltaPosition != Vector2(0, 0) ? Touch::Phase::Moved : Touch::Phase::Stationary;
            f.done = f.lifting;
        }
        f.lastScreen = t.position;
        out.push_back(t);
    }
    // Fingers that ended or were cancelled in this list are gone.
    std::erase_if(_fingers, [](const Finger& f) { return f.done; });
    return out;
}

} // namespace iw
