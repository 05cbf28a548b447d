#pragma once
// The weapons shop: four slots for the vehicle shown (gun, rocket, self-guided torpedo, torpedo),
// one folded out when selected, with the enable and buy buttons acting on the last one selected.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace iw {

class HomeMenuScript;
class WeaponContainerScript;

class WeaponPageContainerScript : public Component {
public:
    Ref<HomeMenuScript> homeMenu;
    /// The slots by weapon index.
    std::vector<Ref<WeaponContainerScript>> weapons;
    int currentWeaponIndex = 0;

    static constexpr const char* buyButton = "BuyWeaponButton";
    static constexpr const char* enableButton = "EnableWeaponButton";
    static constexpr const char* selectPrefix = "SelectWeapon";

    void visitFields(FieldVisitor& v) override;
    void update() override;

    /// Folds the current slot in and binds the four slots to the vehicle shown.
    void updateWeapons();
    /// "Gun" 0, "Rocket" 1, "SmartTorpedo" 2, "Torpedo" 3, anything else 0.
    static int getIndexByName(const std::string& name);
    /// Closes the market's page, then folds every slot in except that `index` toggles.
    void selectWeapon(int index);
    bool hasOpenSlot() const;
    void foldAll();

private:
    WeaponContainerScript* slot(int index) const;
    void buyPack();
    void enableWeapon();
    void refused();
};

} // namespace iw
