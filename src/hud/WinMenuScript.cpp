/*
 * Pays out a won battle. The amounts come from the game state, where the battle setup page stored
 * them; start shows them, adds them to the profile and saves. Because this happens in start and
 * not on enable, hiding and showing the page again does not pay twice.
 */
#include "hud/WinMenuScript.h"

#include <string>

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "game/GameManager.h"
#include "game/TimerUtil.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace iw {

// Built on the first call and returned by reference, so start can overwrite the one shared record.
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
    Debug::log("WON: " + std::to_string(a));
    showAward(a, coinStep, r, d);
    PlayerModel& profile = PlayerModel::instance();
    profile.earnCoins(a);
    profile.increaseRank(r);
    lastPaid() = Paid{a, r, true};
    // Saves after both awards are in the profile, so they are stored together.
    PlayerPrefs::save();
    InputManager::thrust = 0;
    invoke("finish", finishDelay);
}

void WinMenuScript::finish() { TimerUtil::pause(); }

} // namespace iw
