/*
 * Applies one setting or value to each counter in the list and skips null ones, so a page may lack
 * either.
 */
#include "hud/EndPageCounters.h"

#include "hud/NumberTextChangeScript.h"

namespace iw {

namespace {
constexpr const char* kWholeNumber = "#0";
}

void EndPageCounters::setCoinUnit(Pair counters, float step) {
    for (const auto& c : counters)
        if (NumberTextChangeScript* counter = c.get()) {
            counter->stepSize = step;
            counter->unitText = "$";
        }
}

void EndPageCounters::show(Pair counters, int value) {
    for (const auto& c : counters)
        if (NumberTextChangeScript* counter = c.get()) {
            // The format is set before the value, so set() already finds it in place.
            counter->format = kWholeNumber;
            counter->set(value);
        }
}

} // namespace iw
