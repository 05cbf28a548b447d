#include "hud/WinMenuScript.h"

#include <string>

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "game/GameManager.h"
#include "game/TimerUtil.h"
#include "hud/EndPageCounters.h"
#include "hud/NumberTextChangeScript.h"
#include "platform/fields.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace iw {

void WinMenuScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("title", title);
    v.field("rewardCoinsText", rewardCoinsText);
    v.field("rewardCoinsShadowText", rewardCoinsShadowText);
    v.field("rewardRankText", rewardRankText);
    v.field("rewardRankShadowText", rewardRankShadowText);
    v.field("destoryedShipsCountText", destoryedShipsCountText);
    v.field("destoryedShipsCountShadowText", destoryedShipsCountShadowText);
}

WinMenuScript::Paid& WinMenuScript::lastPaid() {
    static Paid paid;
    return paid;
}

void WinMenuScript::start() {
    GameManager& game = GameManager::instance();
    const int a = game.battleCoinAward;
    const int r = game.battleRankAward;
    const int d = game.destroyedEnemyCount;
    TimerUtil::release();
    EndPageCounters::setCoinUnit({rewardCoinsText, rewardCoinsShadowText}, coinStep);
    Debug::log("WON: " + std::to_string(a));
    EndPageCounters::show({rewardCoinsText, rewardCoinsShadowText}, a);
    EndPageCounters::show({rewardRankText, rewardRankShadowText}, r);
    EndPageCounters::show({destoryedShipsCountText, destoryedShipsCountShadowText}, d);
    PlayerModel& profile = PlayerModel::instance();
    profile.earnCoins(a);
    profile.increaseRank(r);
    lastPaid() = Paid{a, r, true};
    PlayerPrefs::save();
    InputManager::thrust = 0;
    invoke("finish", finishDelay);
}

void WinMenuScript::finish() { TimerUtil::pause(); }

} // namespace iw
