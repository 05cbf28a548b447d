/*
 * Enters the HUD components in the component registry under text names and attaches the methods
 * that are called by name. One public function runs three groups: small widgets, the battle HUD
 * and the menu pages. It also connects torpedo hits to the earnings counter, so the weapon code
 * reaches the HUD through a handler. A component that books a timed call depends on the same
 * method name being registered here.
 */
#include "hud/register_hud_types.h"

#include "hud/BattleUIScript.h"
#include "hud/CoinsUIScript.h"
#include "hud/ColorChangeScript.h"
#include "hud/EnableAnimationScript.h"
#include "hud/GameFinishedMenuScript.h"
#include "hud/GameMenuController.h"
#include "hud/GameUIAnchor.h"
#include "hud/GameUIController.h"
#include "hud/IconAnimationScript.h"
#include "hud/IgnoreUiRaycastWhenInactive.h"
#include "hud/LoseMenuScript.h"
#include "hud/MenuSlideEffect.h"
#include "hud/NumberTextChangeScript.h"
#include "hud/PlayerDamageFlashScript.h"
#include "hud/PlayerUIMessageScript.h"
#include "hud/PositionAnimationScript.h"
#include "hud/ProgressBarScript.h"
#include "hud/ShowMoneyScript.h"
#include "hud/SizeChangeAnimationScript.h"
#include "hud/TextColorChangeScript.h"
#include "hud/TimerScript.h"
#include "hud/UIWeaponScript.h"
#include "hud/WaypointerScript.h"
#include "hud/WinMenuScript.h"
#include "platform/engine.h"
#include "weapons/TorpedoScript.h"

namespace iw {

namespace {
// Widgets that are registered with no method here are added for their type alone; the others also
// expose the one method that is called by name.
void registerWidgets() {
    ComponentRegistry::add<NumberTextChangeScript>("NumberTextChangeScript");
    ComponentRegistry::add<ProgressBarScript>("ProgressBarScript")
        .method("fillAnimate", &ProgressBarScript::fillAnimate);
    ComponentRegistry::add<TextColorChangeScript>("TextColorChangeScript");
    ComponentRegistry::add<ColorChangeScript>("ColorChangeScript");
    ComponentRegistry::add<SizeChangeAnimationScript>("SizeChangeAnimationScript");
    ComponentRegistry::add<PositionAnimationScript>("PositionAnimationScript");
    ComponentRegistry::add<IconAnimationScript>("IconAnimationScript")
        .method("animate", &IconAnimationScript::animate);
    ComponentRegistry::add<EnableAnimationScript>("EnableAnimationScript")
        .method("activateItems", &EnableAnimationScript::activateItems);
    ComponentRegistry::add<MenuSlideEffect>("MenuSlideEffect");
    ComponentRegistry::add<ShowMoneyScript>("ShowMoneyScript");
    ComponentRegistry::add<IgnoreUiRaycastWhenInactive>("IgnoreUiRaycastWhenInactive");
}

// The string given to method() must equal the one used at the timed call. Renaming a method in its
// class therefore means changing the class, this entry and the call together.
void registerBattleHud() {
    ComponentRegistry::add<GameUIController>("GameUIController")
        .method("updateProgressBars", &GameUIController::updateProgressBars);
    ComponentRegistry::add<UIWeaponScript>("UIWeaponScript");
    ComponentRegistry::add<PlayerUIMessageScript>("PlayerUIMessageScript")
        .method("hide", &PlayerUIMessageScript::hide);
    ComponentRegistry::add<CoinsUIScript>("CoinsUIScript")
        .method("checkDistance", &CoinsUIScript::checkDistance)
        .method("resetText", &CoinsUIScript::resetText);
    ComponentRegistry::add<BattleUIScript>("BattleUIScript")
        .method("updateText", &BattleUIScript::updateText);
    ComponentRegistry::add<TimerScript>("TimerScript");
    // WaypointerScript books "updateGoalPosition" by this exact name in start and onEnable and
    // cancels it by the same name in onDisable.
    ComponentRegistry::add<WaypointerScript>("WaypointerScript")
        .method("updateGoalPosition", &WaypointerScript::updateGoalPosition);
    ComponentRegistry::add<GameUIAnchor>("GameUIAnchor").method("doRefresh", &GameUIAnchor::doRefresh);
    ComponentRegistry::add<PlayerDamageFlashScript>("PlayerDamageFlashScript");
}

// Pages need their names for two purposes: the menu controller's open operations, and the delayed
// "finish" of each result page.
void registerPages() {
    // The page operations the game state opens by name, after the end of a game.
    ComponentRegistry::add<GameMenuController>("GameMenuController")
        .method("openDeathMenu", &GameMenuController::openDeathMenu)
        .method("openWinMenu", &GameMenuController::openWinMenu)
        .method("openGameFinishedMenu", &GameMenuController::openGameFinishedMenu);
    // WinMenuScript books "finish" from its start; the three result pages use the same method
    // name, which stays distinct because each entry belongs to its own component type.
    ComponentRegistry::add<WinMenuScript>("WinMenuScript").method("finish", &WinMenuScript::finish);
    ComponentRegistry::add<LoseMenuScript>("LoseMenuScript").method("finish", &LoseMenuScript::finish);
    ComponentRegistry::add<GameFinishedMenuScript>("GameFinishedMenuScript")
        .method("finish", &GameFinishedMenuScript::finish);
}
} // namespace

void registerHudTypes() {
    // The player's torpedo hits pay through the earnings counter (which pays nothing in a battle).
    TorpedoScript::setHitRewardHandler([](int coins) {
        // The counter is looked up at each hit and not captured, so the handler stays valid when
        // the HUD is destroyed and built again. Without a counter the reward is dropped.
        if (CoinsUIScript* earnings = CoinsUIScript::instance.get()) earnings->setCoins(coins);
    });
    registerWidgets();
    registerBattleHud();
    registerPages();
}

} // namespace iw
