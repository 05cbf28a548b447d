#pragma once
// One page of the upgrade market: a fold-out panel with a parameter's value as a percentage and on
// two progress bars, its level and the price of the next upgrade.
#include <string>

#include "data/Vehicle.h"
#include "hud/NumberTextChangeScript.h"
#include "hud/ProgressBarScript.h"
#include "platform/engine.h"

namespace iw {

class MarketPageScript : public Component {
public:
    Ref<NumberTextChangeScript> percentText;
    Ref<ProgressBarScript> progressBar1;
    Ref<ProgressBarScript> progressBar2;
    Ref<NumberTextChangeScript> updatePriceText;
    Ref<NumberTextChangeScript> levelText;
    Ref<GameObject> marketContainer;
    /// The parameter shown (owned by the catalogue).
    Vehicle::Parameter* param = nullptr;
    /// The panel is open.
    bool enabled = false;

    /// A price as the page shows it: the number, its format and unit.
    struct Price {
        double value = 0;
        std::string format;
        std::string unit;
        bool operator==(const Price&) const = default;
    };

    void visitFields(FieldVisitor& v) override;
    void enable();
    void disable();
    /// Refreshes the texts and bars from the parameter.
    void reset();

    static Price priceOf(int price);
};

} // namespace iw
