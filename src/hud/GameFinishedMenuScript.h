#pragma once
// The page at the end of free roaming or an arena game: when first shown it counts up the coins
// earned in this scene, the game time, the ships destroyed and their rank award (which it adds to
// the profile), saves the store and freezes the game 30 s later.
#include "hud/AwardPageScript.h"

namespace iw {

class GameFinishedMenuScript : public AwardPageScript {
public:
    Ref<Text> time;

    void visitFields(FieldVisitor& v) override;
    void start() override;
    /// Timed call: freezes game time.
    void finish();

    /// Rank points for ships destroyed: one per 20.
    static int rankAward(int destroyed) { return destroyed / shipsPerRank; }

    static constexpr float coinStep = 100;
    static constexpr int shipsPerRank = 20;
    static constexpr float finishDelay = 30.0f;
};

} // namespace iw
