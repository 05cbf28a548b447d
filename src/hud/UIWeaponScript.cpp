/*
 * Ties one HUD slot to a weapon it points to but does not own, and reads stock and unlocked state
 * from that weapon instead of keeping copies. Setting a weapon decides visibility and fills the
 * counter; shots are written back to the weapon before the counter is redrawn. The reload is a
 * routine that swaps two icons around a wait.
 */
#include "hud/UIWeaponScript.h"

#include "hud/NumberTextChangeScript.h"
#include "platform/fields.h"

namespace iw {

void UIWeaponScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("text", text);
    v.field("weaponIcon", weaponIcon);
    v.field("reloadIcon", reloadIcon);
}

int UIWeaponScript::count() const { return weapon ? weapon->count() : 0; }
bool UIWeaponScript::weaponEnabled() const { return weapon && weapon->enabled(); }

void UIWeaponScript::showCount() {
    if (text) text->forceSetText(static_cast<float>(count()));
}

void UIWeaponScript::set(Vehicle::Weapon* w) {
    weapon = w;
    gameObject()->setActive(weaponEnabled());
    showCount();
}

void UIWeaponScript::updateCount(int released) {
    if (!weapon) return;
    weapon->setCount(weapon->count() - released);
    showCount();
}

// A request to show cannot reveal a slot whose weapon is locked or not yet set.
void UIWeaponScript::setActive(bool state) { gameObject()->setActive(state && weaponEnabled()); }

void UIWeaponScript::showReloadIcon(bool reloading) {
    if (weaponIcon) weaponIcon->setActive(!reloading);
    if (reloadIcon) reloadIcon->setActive(reloading);
}

Routine UIWeaponScript::setReloading(float seconds) {
    // The routine runs on the HUD controller: it must not outlive the slot.
    Ref<UIWeaponScript> self(this);
    showReloadIcon(true);
    isLoading = true;
    co_await waitForSeconds(seconds);
    // The slot may have been destroyed during the wait; its fields must not be touched then.
    if (!self) co_return;
    isLoading = false;
    showReloadIcon(false);
}

} // namespace iw
