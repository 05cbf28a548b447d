#include "hud/TimerScript.h"

#include "game/GameManager.h"
#include "game/TimerUtil.h"
#include "platform/fields.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw {

void TimerScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("isDownTimer", isDownTimer);
    v.field("textMesh", textMesh);
}

void TimerScript::start() {
    if (!textMesh) textMesh = getComponent<Text>();
    isDownTimer = GameManager::instance().timerTime > 0;
}

void TimerScript::fixedUpdate() {
    GameManager& game = GameManager::instance();
    if (game.isGameFinished) return;
    if (!isDownTimer) {
        game.timerTime += Time::fixedDeltaTime();
        return;
    }
    game.timerTime -= Time::fixedDeltaTime();
    // The clock has run out: the time is up, and the game ends as a loss of the vehicle would.
    if (game.timerTime <= 0.0f) {
        game.timerTime = 0.0f;
        game.doDeathAction(GameManager::DeathReason::TIME);
    }
}

void TimerScript::update() {
    GameManager& game = GameManager::instance();
    if (game.isGameFinished || game.gameType == GameManager::GameType::BATTLE || !textMesh) return;
    textMesh->text = TimerUtil::timeToString(game.timerTime);
}

} // namespace iw
