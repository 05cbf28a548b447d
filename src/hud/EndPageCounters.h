#pragma once
// The end pages draw each figure twice (the number and its shadow); these set both at once.
#include <initializer_list>

#include "platform/engine.h"

namespace iw {

class NumberTextChangeScript;

class EndPageCounters {
public:
    using Pair = std::initializer_list<Ref<NumberTextChangeScript>>;
    /// Money counters: whole numbers with "$", counting in steps of `step`.
    static void setCoinUnit(Pair counters, float step);
    /// Counts each present counter up to `value` as a whole number.
    static void show(Pair counters, int value);
};

} // namespace iw
