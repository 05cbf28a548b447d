#pragma once
// The victory page: when first shown it counts up the battle's award and the ships destroyed,
// pays the award into the profile (once), saves the store and freezes the game 30 s later.
#include "hud/AwardPageScript.h"

namespace iw {

class WinMenuScript : public AwardPageScript {
public:
    void start() override;
    /// Timed call: freezes game time.
    void finish();

    /// What the last victory page paid (for reports); zero before any.
    struct Paid {
        int coins = 0;
        int rank = 0;
        bool paid = false;
    };
    static Paid& lastPaid();

    static constexpr float coinStep = 50;
    static constexpr float finishDelay = 30.0f;
};

} // namespace iw
