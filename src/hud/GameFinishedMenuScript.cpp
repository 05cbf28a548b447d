#include "hud/GameFinishedMenuScript.h"

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "game/GameManager.h"
#include "game/TimerUtil.h"
#include "hud/CoinsUIScript.h"
#include "platform/fields.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace iw {

void GameFinishedMenuScript::visitFields(FieldVisitor& v) {
    AwardPageScript::visitFields(v);
    v.field("time", time);
}

void GameFinishedMenuScript::start() {
    GameManager& game = GameManager::instance();
    const int d = game.destroyedEnemyCount;
    TimerUtil::release();
    // These coins were paid while sailing; the page only shows them.
    CoinsUIScript* coins = CoinsUIScript::instance.get();
    showAward(coins ? coins->getEarnedTotalCoins() : 0, coinStep, rankAward(d), d);
    if (time) time->text = TimerUtil::timeToString(game.timerTime);
    // The rank award shown here is the player's, as the victory page's is.
    PlayerModel::instance().increaseRank(rankAward(d));
    PlayerPrefs::save();
    InputManager::thrust = 0;
    invoke("finish", finishDelay);
}

void GameFinishedMenuScript::finish() { TimerUtil::pause(); }

} // namespace iw
