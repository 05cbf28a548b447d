#pragma once
// What the victory and game-finished pages have in common: the title and the figures of what the
// game brought (coins, rank points, ships destroyed), each drawn twice, as the number and its shadow.
#include "platform/engine.h"

namespace iw {

class NumberTextChangeScript;
class Text;

class AwardPageScript : public Component {
public:
    Ref<Text> title;
    Ref<NumberTextChangeScript> rewardCoinsText;
    Ref<NumberTextChangeScript> rewardCoinsShadowText;
    Ref<NumberTextChangeScript> rewardRankText;
    Ref<NumberTextChangeScript> rewardRankShadowText;
    Ref<NumberTextChangeScript> destoryedShipsCountText;
    Ref<NumberTextChangeScript> destoryedShipsCountShadowText;

    void visitFields(FieldVisitor& v) override;

protected:
    /// Counts the figures up: coins in steps of `coinStep` with "$", rank points and ships as
    /// whole numbers.
    void showAward(int coins, float coinStep, int rank, int destroyed);
};

} // namespace iw
