/*
 * Turns the button names in InputManager::clickedButton into selecting, buying and enabling
 * weapons. update clears the names it handles and leaves others in place. A select button sets
 * currentWeaponIndex, and the buy and enable buttons act on that slot even when it is folded in.
 * Success refreshes the home menu's player figures, while failure goes to refused. updateWeapons
 * must run after the current vehicle changes, or the slots stay bound to the earlier one's
 * weapons.
 */
#include "menus/WeaponPageContainerScript.h"

#include "controls/InputManager.h"
#include "data/Vehicles.h"
#include "game/GameManager.h"
#include "menus/HomeMenuScript.h"
#include "menus/MainMenuController.h"
#include "menus/MarketScript.h"
#include "menus/MenuSounds.h"
#include "menus/WeaponContainerScript.h"
#include "platform/fields.h"

namespace iw {

namespace {
// The order must match the array in updateWeapons and the order of the slots, since one index
// serves all three.
const char* const weaponNames[] = {"Gun", "Rocket", "SmartTorpedo", "Torpedo"};
}

void WeaponPageContainerScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("homeMenu", homeMenu);
    v.field("weapons", weapons);
}

void WeaponPageContainerScript::update() {
    // A copy, because the name is still needed after clickedButton is cleared.
    const std::string pressed = InputManager::clickedButton;
    if (pressed == buyButton) {
        InputManager::clickedButton.clear();
        buyPack();
    } else if (pressed == enableButton) {
        InputManager::clickedButton.clear();
        enableWeapon();
    } else if (pressed.rfind(selectPrefix, 0) == 0) {
        InputManager::clickedButton.clear();
        // "SelectWeaponRocket" leaves "Rocket", which gives index 1.
        currentWeaponIndex = getIndexByName(pressed.substr(std::string(selectPrefix).size()));
        selectWeapon(currentWeaponIndex);
        MenuSounds::play(MenuSounds::buttonClick);
    }
}

void WeaponPageContainerScript::buyPack() {
    WeaponContainerScript* s = slot(currentWeaponIndex);
    // False covers a slot with no weapon as well as a purchase that failed.
    if (!s || !s->updateCount(true)) return refused();
    if (HomeMenuScript* home = homeMenu.get()) home->setPlayerParams();
    MenuSounds::play(MenuSounds::buttonClick);
}

void WeaponPageContainerScript::enableWeapon() {
    WeaponContainerScript* s = slot(currentWeaponIndex);
    // The tests run in this order so that enable() is reached only on a bound weapon.
    if (!s || !s->weapon || !s->weapon->enable()) return refused();
    s->updateCount(false);
    // Folding in and out again shows the enabled panel now.
    s->disable();
    s->enable();
    if (HomeMenuScript* home = homeMenu.get()) home->setPlayerParams();
    MenuSounds::play(MenuSounds::buttonClick);
}

void WeaponPageContainerScript::refused() {
    MenuSounds::play(MenuSounds::buttonClickFail);
    if (MainMenuController* menu = MainMenuController::instance())
        menu->showHint(HomeMenuScript::noMoneyHint, MainMenuController::white);
}

void WeaponPageContainerScript::updateWeapons() {
    // Folds in before looking for a vehicle, so this happens even when there is none; the slots
    // then keep their bindings.
    if (WeaponContainerScript* s = slot(currentWeaponIndex)) s->disable();
    Vehicle* v = GameManager::instance().getCurrentVehicleModel();
    if (!v) return;
    Vehicle::Weapon* bound[] = {&v->gun, &v->rocket, &v->selfGuidedTorpedo, &v->torpedo};
    for (int i = 0; i < 4; ++i)
        if (WeaponContainerScript* s = slot(i)) s->reset(bound[i]);
}

int WeaponPageContainerScript::getIndexByName(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == weaponNames[i]) return i;
    return 0;
}

void WeaponPageContainerScript::selectWeapon(int index) {
    if (HomeMenuScript* home = homeMenu.get())
        if (MarketScript* m = home->market.get()) m->closePage();
    for (int i = 0; i < static_cast<int>(weapons.size()); ++i) {
        WeaponContainerScript* s = slot(i);
        if (!s) continue;
        // The chosen slot, if already open, falls to the else branch and closes. An index outside
        // the list folds everything in.
        if (i == index && !s->enabled)
            s->enable();
        else
            s->disable();
    }
}

bool WeaponPageContainerScript::hasOpenSlot() const {
    for (int i = 0; i < static_cast<int>(weapons.size()); ++i)
        if (WeaponContainerScript* s = slot(i); s && s->enabled) return true;
    return false;
}

void WeaponPageContainerScript::foldAll() {
    for (int i = 0; i < static_cast<int>(weapons.size()); ++i)
        if (WeaponContainerScript* s = slot(i)) s->disable();
}

WeaponContainerScript* WeaponPageContainerScript::slot(int index) const {
    // The result may also be null for an index in range whose reference is empty, so callers test
    // it either way.
    if (index < 0 || index >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[index].get();
}

} // namespace iw
