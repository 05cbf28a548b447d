#pragma once
// One slot of the weapons shop: a weapon of the vehicle shown, folded in or out. A weapon not yet
// enabled shows its enable price; an enabled one its stock and the price of a pack.
#include "data/Vehicle.h"
#include "hud/NumberTextChangeScript.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class WeaponContainerScript : public Component {
public:
    Ref<NumberTextChangeScript> countText;
    Ref<GameObject> enabledContainer;
    Ref<GameObject> blockedContainer;
    Ref<GameObject> enabledItems;
    Ref<GameObject> blockedItems;
    Ref<GameObject> littleArrowIcon;
    Ref<Text> buyPriceText;
    Ref<Text> enablePriceText;
    /// The weapon shown (owned by the catalogue).
    Vehicle::Weapon* weapon = nullptr;
    /// The slot is folded out.
    bool enabled = false;

    void visitFields(FieldVisitor& v) override;
    void start() override;

    /// Binds the weapon and refreshes prices, stock and the always-visible items.
    void reset(Vehicle::Weapon* w);
    /// With `buy`, tries to buy a pack; shows the stock at once; true when a pack was bought.
    bool updateCount(bool buy);
    /// Folds the slot out with the panel for the weapon's state.
    void enable();
    /// Folds the slot in (when out).
    void disable();

private:
    void showItems();
};

} // namespace iw
