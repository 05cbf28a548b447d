/*
 * Keeps a counter text current through a repeating call that runs while the component is enabled.
 * Outside a battle awake removes the component; otherwise start makes the first schedule,
 * onDisable cancels it and onEnable renews it.
 */
#include "hud/BattleUIScript.h"

#include <string>

#include "battle/BattleManager.h"
#include "game/GameManager.h"
#include "platform/fields.h"
#include "platform/ui.h"

namespace iw {

void BattleUIScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("textMesh", textMesh);
}

void BattleUIScript::awake() {
    const GameManager::GameType type = GameManager::instance().gameType;
    if (type != GameManager::GameType::BATTLE) {
        Debug::log(std::string("Battle: ") + GameManager::gameTypeName(type));
        Object::destroy(this);
    }
}

void BattleUIScript::start() {
    // Without a designer-set text, the one on the same object is used.
    if (!textMesh) textMesh = getComponent<Text>();
    _started = true;
    invokeRepeating("updateText", 0, refreshInterval);
}

void BattleUIScript::onEnable() {
    // The first enabling comes before start, so the flag leaves that schedule to start and
    // prevents a double one.
    if (_started) invokeRepeating("updateText", 0, refreshInterval);
}

void BattleUIScript::onDisable() { cancelInvoke("updateText"); }

void BattleUIScript::updateText() {
    if (!textMesh) return;
    const int enemies = GameManager::instance().enemyCount();
    // The enemy team list is taken as those still in the battle: 10 enemies with 4 in the list
    // show "6/10".
    const int left =
        static_cast<int>(BattleManager::instance().getVehicleTeamList(BattleManager::enemySide).size());
    textMesh->text = std::to_string(enemies - left) + "/" + std::to_string(enemies);
}

} // namespace iw
