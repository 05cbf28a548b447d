/*
 * Fills one fold-out panel from the parameter that MarketScript::reset assigns to param. enable
 * opens the panel and refreshes it, disable folds it, and the enabled flag records which came
 * last. reset can also run on a closed page, since it only writes texts and bars.
 */
#include "menus/MarketPageScript.h"

#include "platform/fields.h"

namespace iw {

namespace {
constexpr int million = 1000000;
constexpr int thousand = 1000;
} // namespace

void MarketPageScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("percentText", percentText);
    v.field("progressBar1", progressBar1);
    v.field("progressBar2", progressBar2);
    v.field("updatePriceText", updatePriceText);
    v.field("levelText", levelText);
    v.field("marketContainer", marketContainer);
}

void MarketPageScript::enable() {
    if (GameObject* panel = marketContainer.get()) panel->setActive(true);
    reset();
    enabled = true;
}

void MarketPageScript::disable() {
    // A page that enable has not opened is left untouched, its panel included.
    if (!enabled) return;
    if (GameObject* panel = marketContainer.get()) panel->setActive(false);
    enabled = false;
}

void MarketPageScript::reset() {
    // Without a parameter the texts and bars keep what they showed before.
    if (!param) return;
    const float value = param->value();
    if (auto* t = percentText.get()) t->set(value);
    if (auto* t = levelText.get()) t->set(param->level());
    if (auto* t = updatePriceText.get()) {
        const Price p = priceOf(param->getCurrentUpgradePrice());
        t->format = p.format;
        t->unitText = p.unit;
        // The shortened forms show at once; a plain price counts up as counters do.
        if (p.unit == "$") {
            t->set(static_cast<float>(p.value));
        } else {
            // Target and current number are set alike, so there is no difference left to count
            // through.
            t->value = static_cast<float>(p.value);
            t->currentValue = static_cast<float>(p.value);
            t->forceSetText();
        }
    }
    for (auto* bar : {progressBar1.get(), progressBar2.get()})
        if (bar) bar->setProgressStatus(value);
}

MarketPageScript::Price MarketPageScript::priceOf(int price) {
    // 1250000 gives 1.25 with "M$", 1500 gives 1.5 with "K$" and 999 stays 999 with "$". The
    // divisor is cast to double because an integer division would drop the fraction.
    if (price > 999999) return {price / static_cast<double>(million), "#0.0", "M$"};
    if (price >= thousand) return {price / static_cast<double>(thousand), "#0.0", "K$"};
    return {static_cast<double>(price), "#0", "$"};
}

} // namespace iw
