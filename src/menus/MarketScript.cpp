/*
 * Turns presses of the select and upgrade buttons into page changes and upgrades of the current
 * vehicle. reset must run whenever the shown vehicle changes, because it fetches the vehicle and
 * hands each page its parameter; start does this the first time. The selected index links the
 * rest: select moves it, and upgrading, closing and the open-page test all work on the page it
 * names.
 */
#include "menus/MarketScript.h"

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "game/GameManager.h"
#include "menus/HomeMenuScript.h"
#include "menus/MainMenuController.h"
#include "menus/MarketPageScript.h"
#include "menus/MenuSounds.h"
#include "platform/fields.h"

namespace iw {

namespace {
// The position is the index, so this order must match the cases of getParamByIndex, where engine
// is the default.
const char* const parameterNames[] = {"Engine", "Armory", "Strength", "Controls"};
}

void MarketScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("parameters", parameters);
    v.field("homeMenu", homeMenu);
}

void MarketScript::start() { reset(); }

void MarketScript::update() {
    // A copy, because the shared press is cleared before the name is cut out of it below.
    const std::string pressed = InputManager::clickedButton;
    if (pressed == upgradeButton) {
        InputManager::clickedButton.clear();
        upgradeSelected();
    } else if (pressed.rfind(selectPrefix, 0) == 0) {
        InputManager::clickedButton.clear();
        // The rest after the prefix names the parameter: "SelectParamArmory" leaves "Armory",
        // which is index 1.
        select(getIndexByName(pressed.substr(std::string(selectPrefix).size())));
        MenuSounds::play(MenuSounds::buttonClick);
    }
}

void MarketScript::upgradeSelected() {
    Vehicle::Parameter* p = getParamByIndex(selectedParamIndex);
    if (!p) return;
    if (!p->upgrade()) {
        MenuSounds::play(MenuSounds::buttonClickFail);
        // A refused upgrade is put down to money when the coins are below the price; otherwise the
        // hint says the parameter is full.
        const bool poor = PlayerModel::instance().coins() < p->getCurrentUpgradePrice();
        if (MainMenuController* menu = MainMenuController::instance())
            menu->showHint(poor ? HomeMenuScript::noMoneyHint : fullHint, MainMenuController::white);
        return;
    }
    // Runs after the upgrade, so the page reads the new level and price; the home screen follows
    // because its figures may have changed too.
    if (MarketPageScript* pg = page(selectedParamIndex)) pg->reset();
    if (HomeMenuScript* home = homeMenu.get()) {
        home->updateVehicleParams();
        home->setPlayerParams();
    }
    MenuSounds::play(MenuSounds::buttonClick);
}

void MarketScript::select(int index) {
    // The old page is closed before the index moves, which keeps at most one page open.
    if (index != selectedParamIndex)
        if (MarketPageScript* previous = page(selectedParamIndex)) previous->disable();
    selectedParamIndex = index;
    MarketPageScript* pg = page(index);
    if (!pg) return;
    // Selecting the page that is already open closes it.
    if (pg->enabled)
        pg->disable();
    else
        pg->enable();
}

void MarketScript::reset() {
    // Must come before the loop, since getParamByIndex reads currentVehicle and returns null
    // without one.
    currentVehicle = GameManager::instance().getCurrentVehicleModel();
    for (int i = 0; i < static_cast<int>(parameters.size()); ++i)
        if (MarketPageScript* pg = page(i)) {
            pg->param = getParamByIndex(i);
            pg->reset();
        }
}

void MarketScript::closePage() {
    if (MarketPageScript* pg = page(selectedParamIndex)) pg->disable();
}

bool MarketScript::hasOpenPage() const {
    MarketPageScript* pg = page(selectedParamIndex);
    return pg && pg->enabled;
}

int MarketScript::getIndexByName(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == parameterNames[i]) return i;
    return 0;
}

Vehicle::Parameter* MarketScript::getParamByIndex(int index) {
    if (!currentVehicle) return nullptr;
    switch (index) {
    case 1:
        return &currentVehicle->armory;
    case 2:
        return &currentVehicle->strength;
    case 3:
        return &currentVehicle->controls;
    default:
        return &currentVehicle->engine;
    }
}

MarketPageScript* MarketScript::page(int index) const {
    // The list comes from the scene and may be shorter than four, so an index without an entry
    // gives null, which callers check.
    if (index < 0 || index >= static_cast<int>(parameters.size())) return nullptr;
    return parameters[index].get();
}

} // namespace iw
