#pragma once
// One weapon slot of the HUD: the fire button with its ammunition counter and its reload icon.
// The slot shows only when its weapon is unlocked; firing takes ammunition from the catalogue's
// stock, and while the weapon reloads the reload icon stands in for the weapon's.
#include "data/Vehicle.h"
#include "platform/engine.h"

namespace iw {

class NumberTextChangeScript;

class UIWeaponScript : public Component {
public:
    /// The ammunition counter.
    Ref<NumberTextChangeScript> text;
    Ref<GameObject> weaponIcon;
    Ref<GameObject> reloadIcon;
    /// The catalogue's weapon (stock and unlocked flag live in the preference store); null until set.
    Vehicle::Weapon* weapon = nullptr;
    bool isLoading = false;

    void visitFields(FieldVisitor& v) override;

    /// Takes the weapon: the slot shows exactly when it is unlocked, and the counter its stock.
    void set(Vehicle::Weapon* w);
    /// Takes `released` shots off the stock and shows what is left.
    void updateCount(int released);
    /// Shown when `state` and the weapon is unlocked, hidden otherwise.
    void setActive(bool state);
    /// The reload: the reload icon for `seconds` of game time, then the weapon icon again. The HUD
    /// controller runs it; several may overlap, each restores the icons when its own wait ends.
    Routine setReloading(float seconds);

    /// The stock, 0 without a weapon.
    int count() const;
    bool weaponEnabled() const;

private:
    void showCount();
    void showReloadIcon(bool reloading);
};

} // namespace iw
