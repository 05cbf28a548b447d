/*
 * Turns the frame's raw touches into records of the UI objects they hit. The update wipes the last
 * frame's names and records, then casts a ray for each touch and files the hit under the name of
 * the collider's object, so two objects with the same name share one record. The published state
 * is static, so it belongs to the class and not to one manager.
 */
#include "controls/InputManager.h"

#include "platform/input.h"
#include "platform/physics.h"

namespace iw {

void InputManager::start() {
    instance = this;
    GameObject* cameraObject = GameObject::find(uiCameraName);
    uiCamera = cameraObject ? cameraObject->getComponent<Camera>() : nullptr;
    roll = 0;
    pitch = 0;
    thrust = 0;
}

void InputManager::update() {
    if (isLocked) return;
    refreshButtonValues();
    detectClickOrTouch();
}

InputTouch* InputManager::getTouch(const std::string& name) {
    auto it = touches.find(name);
    return it == touches.end() ? nullptr : &it->second;
}

void InputManager::detectClickOrTouch() {
    const int count = Input::touchCount();
    // Touches run in list order, so the single published names end up with the last matching
    // touch, while the map keeps a record for each name.
    for (int i = 0; i < count; ++i)
        touchHold(Input::getTouch(i).position, i);
}

void InputManager::touchHold(const Vector2& screenPosition, int index) {
    Camera* camera = uiCamera.get();
    if (!camera) return;
    try {
        Ray ray = camera->screenPointToRay(screenPosition);
        RaycastHit hit;
        if (!Physics::raycast(ray.origin, ray.direction, hit, rayLength, LayerMask::getMask({"UI"}))) return;
        Collider* collider = hit.collider.get();
        if (!collider) return;
        const std::string name = collider->gameObject()->name();
        Vector3 world = camera->screenToWorldPoint(Vector3(screenPosition, 0.0f));
        Vector2 point(world.x, world.y);

        Touch::Phase phase = Input::getTouch(index).phase;
        if (phase == Touch::Phase::Began) addClickDown(name, point, index);
        // A cancelled touch is not a release: nothing acts on it.
        if (phase == Touch::Phase::Ended) addClickUp(name, point, index);
        // Runs whatever the phase, so a touch that begins on a control gives it both the down and
        // the hold flag in that frame.
        addClickHold(name, point, index);
    } catch (...) {
        // One bad touch must not cost the frame its other touches.
    }
}

void InputManager::addClickDown(const std::string& name, const Vector2& position, int index) {
    clickedButton = name;
    clickedButtonPosition = position;
    // Creates the record at the first touch of this name and otherwise adds to it: if touch 0
    // holds a control and touch 1 begins on it, the record carries both flags and fingerId 1.
    InputTouch& t = touches[name];
    t.clickedButtonDown = true;
    t.clickedButtonPosition = position;
    t.fingerId = index;
}

void InputManager::addClickUp(const std::string& name, const Vector2& position, int index) {
    clickedButtonUp = name;
    clickedButtonUpPosition = position;
    InputTouch& t = touches[name];
    t.clickedButtonUp = true;
    t.clickedButtonUpPosition = position;
    t.fingerId = index;
}

void InputManager::addClickHold(const std::string& name, const Vector2& position, int index) {
    clickedHoldedObject = name;
    clickedHoldedObjectPosition = position;
    InputTouch& t = touches[name];
    t.clickedHoldedObject = true;
    t.clickedHoldedObjectPosition = position;
    t.fingerId = index;
}

void InputManager::refreshButtonValues() {
    // Pointers obtained from getTouch dangle after this. The positions are not reset, so they
    // count only while the matching name is set.
    clickedButton.clear();
    clickedButtonUp.clear();
    clickedHoldedObject.clear();
    touches.clear();
}

} // namespace iw
