/*
 * Reads the clicked button each frame, offers it first to the fire handler and then to the view
 * handler, and clears it once one of them takes it. The view buttons change the camera and the
 * control groups together, so that the controls match the view. Health is refreshed by a repeating
 * timer instead of every frame, and that timer runs only while the HUD is enabled.
 */
#include "hud/GameUIController.h"

#include "controls/InputManager.h"
#include "controls/ShipCameraScript.h"
#include "data/Vehicle.h"
#include "game/GameManager.h"
#include "hud/HudSounds.h"
#include "hud/ProgressBarScript.h"
#include "hud/UIWeaponScript.h"
#include "platform/fields.h"
#include "platform/ui.h"
#include "services/NativeController.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

void GameUIController::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("zoomUI", zoomUI);
    v.field("standartUI", standartUI);
    v.field("underWaterUI", underWaterUI);
    v.field("zoomButton", zoomButton);
    v.field("underWaterButton", underWaterButton);
    v.field("toUnderWaterTexture", toUnderWaterTexture);
    v.field("toOnWaterTexture", toOnWaterTexture);
    v.field("gun", gun);
    v.field("rocket", rocket);
    v.field("selfGuidedTorpedo", selfGuidedTorpedo);
    v.field("torpedo", torpedo);
    v.field("healthProgressBar", healthProgressBar);
    v.field("greenProgressIcon", greenProgressIcon);
    v.field("redProgressIcon", redProgressIcon);
}

void GameUIController::onEnable() {
    currentVehicle = GameManager::instance().getCurrentVehicleModel();
    if (currentVehicle) {
        if (gun) gun->set(&currentVehicle->gun);
        if (rocket) rocket->set(&currentVehicle->rocket);
        if (selfGuidedTorpedo) selfGuidedTorpedo->set(&currentVehicle->selfGuidedTorpedo);
        if (torpedo) torpedo->set(&currentVehicle->torpedo);
    }
    // The first enabling comes before start(), which sets up the timer itself; without this check
    // it would be scheduled twice. Later enablings must restart it, since onDisable() cancels it.
    if (_started) invokeRepeating("updateProgressBars", healthRefresh, healthRefresh);
}

void GameUIController::onDisable() { cancelInvoke("updateProgressBars"); }

void GameUIController::start() {
    // The picture is looked up before the timer starts, because each refresh uses it to swap the
    // icon.
    if (healthProgressBar) healthProgressRenderer = healthProgressBar->getComponent<Image>();
    _started = true;
    invokeRepeating("updateProgressBars", healthRefresh, healthRefresh);
}

void GameUIController::updateProgressBars() {
    const WaterVehicleScript* vehicle = GameManager::instance().currentVehicleScript.get();
    if (!vehicle || !healthProgressBar) return;
    healthProgressBar->setProgressStatus(vehicle->health);
    // A health of exactly 50 is still green; 49 is red.
    if (Image* picture = healthProgressRenderer.get())
        picture->sprite = vehicle->health >= greenHealth ? greenProgressIcon : redProgressIcon;
}

void GameUIController::update() {
    const std::string button = InputManager::clickedButton;
    if (button.empty()) return;
    // A shot refused for lack of ammo or during a reload still counts as handled, so the press is
    // dropped and not tried again in the next frame.
    if (handleFireButton(button) || handleViewButton(button)) InputManager::clickedButton.clear();
}

bool GameUIController::handleViewButton(const std::string& button) {
    ShipCameraScript* camera = ShipCameraScript::instance.get();
    if (button == "ZoomButton") {
        HudSounds::play(HudSounds::buttonClick2);
        // The button toggles the camera's present state; with no camera it always asks for the
        // zoom view.
        setZoom(!(camera && camera->isZoomed));
        NativeController::trackEvent("zoom");
    } else if (button == "ZoomIn") {
        HudSounds::play(HudSounds::buttonClick2);
        if (camera) camera->zoomIn();
    } else if (button == "ZoomOut") {
        HudSounds::play(HudSounds::buttonClick2);
        // Zooming out past the widest leaves the zoom view.
        if (camera && camera->currentZoom != camera->defaultZoom)
            camera->zoomOut();
        else
            setZoom(false);
    } else if (button == "UnderWaterButton") {
        // The camera switches first, because the controls below follow the state it reports
        // afterwards.
        if (camera) camera->setUnderWater();
        HudSounds::play(HudSounds::buttonClick2);
        setUndetWater(camera && camera->isUnderwater);
        NativeController::trackEvent("underwater");
    } else {
        return false;
    }
    return true;
}

void GameUIController::setZoom(bool state) {
    if (zoomUI) zoomUI->setActive(state);
    if (standartUI) standartUI->setActive(!state);
    if (ShipCameraScript* camera = ShipCameraScript::instance.get()) camera->setZoom(state);
}

void GameUIController::setUndetWater(bool state) {
    if (Image* face = underWaterButton.get()) face->sprite = state ? toUnderWaterTexture : toOnWaterTexture;
    // The zoom controls go off in both directions, so surfacing leads back to the standard
    // controls even if the dive began in the zoom view.
    if (zoomUI) zoomUI->setActive(false);
    if (standartUI) standartUI->setActive(!state);
    if (underWaterUI) underWaterUI->setActive(state);
    // Under water only the torpedoes are offered.
    if (gun) gun->setActive(!state);
    if (rocket) rocket->setActive(!state);
    if (zoomButton) zoomButton->setActive(!state);
}

} // namespace iw
