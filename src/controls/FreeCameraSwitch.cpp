#include "controls/FreeCameraSwitch.h"

#include "controls/LevelOrbitCamera.h"
#include "game/GameManager.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
constexpr const char* kMainCameraName = "MainCamera";
constexpr const char* kMainCameraTag = "MainCamera";
constexpr const char* kSpareTag = "Untagged";
/// The walker starts a little above where the game camera was.
constexpr float kWalkerLift = 2.0f;

Camera* cameraOf(GameObject* o) { return o ? o->getComponentInChildren<Camera>(true) : nullptr; }
} // namespace

void FreeCameraSwitch::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("orbitRig", orbitRig);
    v.field("walker", walker);
    v.field("viewerName", viewerName);
    v.field("key", key);
}

void FreeCameraSwitch::update() {
    if (Input::getKeyDown(key)) next();
}

void FreeCameraSwitch::next() {
    switch (_view) {
    case View::Game:
        show(View::Orbit);
        break;
    case View::Orbit:
        show(View::FirstPerson);
        break;
    case View::FirstPerson:
        show(View::Game);
        break;
    }
}

void FreeCameraSwitch::show(View view) {
    GameObject* game = GameObject::find(kMainCameraName);
    Camera* gameCamera = cameraOf(game);
    const Vector3 from = game ? game->transform()->position() : Vector3(0, 0, 0);
    _view = view;
    GameObject* orbit = orbitRig.get();
    GameObject* walk = walker.get();
    // The chosen rig goes live first, so the viewer moves from one active camera to another.
    Camera* active = gameCamera;
    if (view == View::Orbit && orbit) {
        orbit->setActive(true);
        active = cameraOf(orbit);
        if (auto* rig = orbit->getComponent<LevelOrbitCamera>()) {
            WaterVehicleScript* player = GameManager::instance().currentVehicleScript.get();
            rig->TargetTransform = player ? player->transform() : nullptr;
            rig->LockToTargetTransform = player != nullptr;
            orbit->transform()->setPosition(player ? player->transform()->position() : from);
        }
    } else if (view == View::FirstPerson && walk) {
        walk->setActive(true);
        active = cameraOf(walk);
        walk->transform()->setPosition(from + Vector3(0, kWalkerLift, 0));
        if (auto* body = walk->getComponent<Rigidbody>()) body->setVelocity(Vector3(0, 0, 0));
    }
    if (GameObject* viewer = GameObject::find(viewerName); viewer && active)
        viewer->transform()->setParent(active->transform(), false);
    if (orbit && view != View::Orbit) orbit->setActive(false);
    if (walk && view != View::FirstPerson) walk->setActive(false);
    // Only the camera in use is the main one (the listener and the under-water look follow it).
    // The game camera keeps its name and tag (game code finds it by them); disabled, it is not main.
    if (gameCamera) gameCamera->setEnabled(active == gameCamera);
    for (Camera* c : {cameraOf(orbit), cameraOf(walk)})
        if (c) c->gameObject()->setTag(c == active ? kMainCameraTag : kSpareTag);
}

} // namespace iw
