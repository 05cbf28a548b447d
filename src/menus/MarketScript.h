#pragma once
// The upgrade market: the four parameter pages of the vehicle shown (engine, armory, strength,
// controls), at most one open, and the upgrade button.
#include <string>
#include <vector>

#include "data/Vehicle.h"
#include "platform/engine.h"

namespace iw {

class MarketPageScript;
class HomeMenuScript;

class MarketScript : public Component {
public:
    /// The pages by parameter index.
    std::vector<Ref<MarketPageScript>> parameters;
    Ref<HomeMenuScript> homeMenu;
    int selectedParamIndex = 0;
    Vehicle* currentVehicle = nullptr;

    static constexpr const char* upgradeButton = "ParamUpdateButton";
    static constexpr const char* selectPrefix = "SelectParam";
    static constexpr const char* fullHint = "100%";

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void update() override;

    /// Binds the pages to the vehicle the game state shows and refreshes them.
    void reset();
    /// Closes the selected page.
    void closePage();
    bool hasOpenPage() const;
    /// "Engine" 0, "Armory" 1, "Strength" 2, "Controls" 3, anything else 0.
    static int getIndexByName(const std::string& name);
    /// The parameter of currentVehicle by index (anything but 1..3 gives the engine).
    Vehicle::Parameter* getParamByIndex(int index);

private:
    void upgradeSelected();
    void select(int index);
    MarketPageScript* page(int index) const;
};

} // namespace iw
