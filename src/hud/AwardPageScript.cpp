/*
 * Passes each award figure to EndPageCounters together with both of its texts, so the number and
 * its shadow receive the same value.
 */
#include "hud/AwardPageScript.h"

#include "hud/EndPageCounters.h"
#include "hud/NumberTextChangeScript.h"
#include "platform/fields.h"
#include "platform/ui.h"

namespace iw {

void AwardPageScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    // These strings are what the visitor sees, including the spelling "destoryed"; renaming a
    // member does not change them.
    v.field("title", title);
    v.field("rewardCoinsText", rewardCoinsText);
    v.field("rewardCoinsShadowText", rewardCoinsShadowText);
    v.field("rewardRankText", rewardRankText);
    v.field("rewardRankShadowText", rewardRankShadowText);
    v.field("destoryedShipsCountText", destoryedShipsCountText);
    v.field("destoryedShipsCountShadowText", destoryedShipsCountShadowText);
}

void AwardPageScript::showAward(int coins, float coinStep, int rank, int destroyed) {
    // Only the coin pair is given a unit, and it gets it before its figure is shown.
    EndPageCounters::setCoinUnit({rewardCoinsText, rewardCoinsShadowText}, coinStep);
    EndPageCounters::show({rewardCoinsText, rewardCoinsShadowText}, coins);
    EndPageCounters::show({rewardRankText, rewardRankShadowText}, rank);
    EndPageCounters::show({destoryedShipsCountText, destoryedShipsCountShadowText}, destroyed);
}

} // namespace iw
