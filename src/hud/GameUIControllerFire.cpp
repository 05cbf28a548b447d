// The HUD's fire buttons: each checks its slot's stock and reload, calls the vehicle's release
// and starts the slot's reload.
#include "controls/InputManager.h"
#include "game/GameManager.h"
#include "hud/GameMenuController.h"
#include "hud/GameUIController.h"
#include "hud/HudSounds.h"
#include "hud/PlayerUIMessageScript.h"
#include "hud/UIWeaponScript.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "services/NativeController.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {

void showMessage(const std::string& text, const Color& color) {
    GameMenuController* menu = GameMenuController::instance();
    if (PlayerUIMessageScript* message = menu ? menu->playerUIMessage.get() : nullptr)
        message->show(text, color, GameUIController::hintSeconds);
}

WaterVehicleScript* playerVehicle() { return GameManager::instance().currentVehicleScript.get(); }

} // namespace

bool GameUIController::handleFireButton(const std::string& button) {
    if (button == "Shoot_Gun")
        fireGun();
    else if (button == "Release_Torpedo")
        fireTorpedo(torpedo.get(), false);
    else if (button == "Release_SelfGuidedTorpedo")
        fireTorpedo(selfGuidedTorpedo.get(), true);
    else if (button == "Release_Rocket")
        fireRocket();
    else
        return false;
    return true;
}

bool GameUIController::readyToFire(UIWeaponScript* slot) {
    if (!slot || slot->count() <= 0 || !slot->weaponEnabled()) {
        showMessage("No Ammo!", Color::white());
        HudSounds::play(HudSounds::buttonClickFail);
        return false;
    }
    // A weapon still reloading takes no press, whichever weapon it is.
    return !slot->isLoading && playerVehicle();
}

void GameUIController::reload(UIWeaponScript* slot, float seconds) {
    // The reload runs on the page controller, whose object stays active while pages come and go: a
    // reload on the HUD's own object would stop for good when the pause page hides the HUD, leaving
    // the slot loading for ever. Game time stands still while paused, so the reload waits too.
    GameMenuController* menu = GameMenuController::instance();
    Component* runner =
        menu && menu->gameObject()->activeInHierarchy() ? static_cast<Component*>(menu) : this;
    runner->startCoroutine(slot->setReloading(seconds));
}

void GameUIController::fireGun() {
    UIWeaponScript* slot = gun.get();
    if (!readyToFire(slot)) return;
    WaterVehicleScript* vehicle = playerVehicle();
    const int fired = vehicle->shootGuns(slot->count(), false);
    slot->updateCount(fired);
    reload(slot, vehicle->weapons.gunLoadingInterval);
    NativeController::trackEvent("shoot");
    NativeController::trackEvent("shoot_gun");
}

void GameUIController::fireTorpedo(UIWeaponScript* slot, bool selfGuided) {
    if (!readyToFire(slot)) return;
    WaterVehicleScript* vehicle = playerVehicle();
    if (selfGuided)
        vehicle->releaseSmartTorpedo();
    else
        vehicle->releaseTorpedo();
    slot->updateCount(1);
    reload(slot, vehicle->weapons.torpedoLoadingInterval);
    NativeController::trackEvent("shoot");
    NativeController::trackEvent(selfGuided ? "shoot_smart_torpedo" : "shoot_torpedo");
}

void GameUIController::fireRocket() {
    UIWeaponScript* slot = rocket.get();
    if (!readyToFire(slot)) return;
    WaterVehicleScript* vehicle = playerVehicle();
    if (!vehicle->releaseRocket()) {
        showMessage("enemies too far", Color::black());
        HudSounds::play(HudSounds::buttonClickFail);
        return;
    }
    Debug::log("start loading");
    slot->updateCount(1);
    reload(slot, vehicle->weapons.rocketLoadingInterval);
    NativeController::trackEvent("shoot");
    NativeController::trackEvent("shoot_rocket");
}

} // namespace iw
