/*
 * Turns an arrow towards an enemy in two separate rhythms. A timed search looks for a goal while
 * there is none, and the frame update turns the arrow from the player's position to that goal,
 * relative to the camera. The search is booked while the component is enabled and cancelled when
 * it is disabled.
 */
#include "hud/WaypointerScript.h"

#include "battle/BattleManager.h"
#include "controls/ShipCameraScript.h"
#include "data/GameSettings.h"
#include "data/Registry.h"
#include "platform/time.h"

namespace iw {

void WaypointerScript::start() {
    if (transform()->childCount() > 0) arrow = transform()->getChild(0)->gameObject();
    _started = true;
    invokeRepeating("updateGoalPosition", 0, searchInterval);
}

void WaypointerScript::onEnable() {
    // Until start has run, start books the search itself; the flag keeps an earlier enable from
    // booking it twice.
    if (_started) invokeRepeating("updateGoalPosition", 0, searchInterval);
}

void WaypointerScript::onDisable() { cancelInvoke("updateGoalPosition"); }

void WaypointerScript::updateGoalPosition() {
    if (goalTransform) return;
    goalTransform = BattleManager::instance().getNearestEnemyForPlayer(searchRangeFactor *
                                                                       GameSettings::visibilityDistance);
}

void WaypointerScript::update() {
    GameObject* a = arrow.get();
    if (!a) return;
    const ShipCameraScript* camera = ShipCameraScript::instance.get();
    // Without a camera script the view counts as standard.
    const bool standardView = !camera || (!camera->isUnderwater && !camera->isZoomed);
    Transform* goal = goalTransform.get();
    if (Time::timeScale() == 0 || !goal || !standardView) {
        a->setActive(false);
        return;
    }
    a->setActive(true);
    const Quaternion r = Rotations::lookRotation(goal->position() - Registry::playerCurrentPosition);
    const Vector3 cameraEuler = Rotations::eulerAngles(Registry::cameraRotation);
    // Roll stays 0, so just pitch and yaw are taken off: a goal at yaw 90 with the camera at yaw
    // 30 gives an arrow yaw of 60.
    const Vector3 c(cameraEuler.x, cameraEuler.y, 0);
    // Local rotation: the arrow's parent tilts it towards the viewer so that its turns read on screen.
    Transform* t = a->transform();
    // Covers roughly a tenth of the remaining turn per frame, so the arrow eases in instead of
    // snapping.
    t->setLocalRotation(
        Rotations::lerp(t->localRotation(), Rotations::euler(Rotations::eulerAngles(r) - c), turnShare));
}

} // namespace iw
