#include "hud/GameFinishedMenuScript.h"

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "game/GameManager.h"
#include "game/TimerUtil.h"
#include "hud/CoinsUIScript.h"
#include "hud/EndPageCounters.h"
#include "hud/NumberTextChangeScript.h"
#include "platform/fields.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace iw {

void GameFinishedMenuScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("title", title);
    v.field("rewardCoinsText", rewardCoinsText);
    v.field("rewardCoinsShadowText", rewardCoinsShadowText);
    v.field("rewardRankText", rewardRankText);
    v.field("rewardRankShadowText", rewardRankShadowText);
    v.field("destoryedShipsCountText", destoryedShipsCountText);
    v.field("destoryedShipsCountShadowText", destoryedShipsCountShadowText);
    v.field("time", time);
}

void GameFinishedMenuScript::start() {
    GameManager& game = GameManager::instance();
    const int d = game.destroyedEnemyCount;
    TimerUtil::release();
    EndPageCounters::setCoinUnit({rewardCoinsText, rewardCoinsShadowText}, coinStep);
    // These coins were paid while sailing; the page only shows them.
    CoinsUIScript* coins = CoinsUIScript::instance.get();
    EndPageCounters::show({rewardCoinsText, rewardCoinsShadowText}, coins ? coins->getEarnedTotalCoins() : 0);
    if (time) time->text = TimerUtil::timeToString(game.timerTime);
    EndPageCounters::show({rewardRankText, rewardRankShadowText}, rankAward(d));
    EndPageCounters::show({destoryedShipsCountText, destoryedShipsCountShadowText}, d);
    // The rank award shown here is the player's, as the victory page's is.
    PlayerModel::instance().increaseRank(rankAward(d));
    PlayerPrefs::save();
    InputManager::thrust = 0;
    invoke("finish", finishDelay);
}

void GameFinishedMenuScript::finish() { TimerUtil::pause(); }

} // namespace iw
