/*
 * Shows one weapon's prices, stock and state, and folds its slot out or in. reset binds the weapon
 * and has to come first: without one updateCount does nothing and the slot shows as blocked. Stock
 * and state are read from the weapon on each refresh, so a change made elsewhere appears only when
 * these methods run again.
 */
#include "menus/WeaponContainerScript.h"

#include <string>

#include "platform/fields.h"

namespace iw {

namespace {
void show(const Ref<GameObject>& o, bool visible) {
    if (GameObject* g = o.get()) g->setActive(visible);
}
} // namespace

void WeaponContainerScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("countText", countText);
    v.field("enabledContainer", enabledContainer);
    v.field("blockedContainer", blockedContainer);
    v.field("enabledItems", enabledItems);
    v.field("blockedItems", blockedItems);
    v.field("littleArrowIcon", littleArrowIcon);
    v.field("buyPriceText", buyPriceText);
    v.field("enablePriceText", enablePriceText);
}

void WeaponContainerScript::start() {
    if (weapon) reset(weapon);
}

void WeaponContainerScript::reset(Vehicle::Weapon* w) {
    weapon = w;
    // Unbinding leaves the old texts in place.
    if (!weapon) return;
    if (Text* t = buyPriceText.get()) t->text = std::to_string(weapon->buyPrice) + "$";
    if (Text* t = enablePriceText.get()) t->text = std::to_string(weapon->enablePrice) + "$";
    updateCount(false);
    showItems();
}

bool WeaponContainerScript::updateCount(bool buy) {
    if (!weapon) return false;
    // Buy before the count is read, so the text includes the new pack.
    const bool bought = buy && weapon->buy();
    if (NumberTextChangeScript* t = countText.get()) {
        t->value = t->currentValue = static_cast<float>(weapon->count());
        t->forceSetText();
    }
    return bought;
}

void WeaponContainerScript::showItems() {
    const bool on = weapon && weapon->enabled();
    show(enabledItems, on);
    show(blockedItems, !on);
}

void WeaponContainerScript::enable() {
    showItems();
    show(littleArrowIcon, false);
    const bool on = weapon && weapon->enabled();
    show(enabledContainer, on);
    show(blockedContainer, !on);
    enabled = true;
}

void WeaponContainerScript::disable() {
    // A slot already folded in is left untouched, whereas enable() always sets its panels anew.
    if (!enabled) return;
    show(littleArrowIcon, true);
    show(enabledContainer, false);
    show(blockedContainer, false);
    enabled = false;
}

} // namespace iw
