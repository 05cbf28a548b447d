// The in-game pages: pause and resume through the buttons, the end of a game from the game state's
// call to the page that opens after its delay, the award paid once, the store saved, game time
// frozen after the page, and a scene that lacks parts.
#include <gtest/gtest.h>

#include "HudWorld.h"
#include "data/PlayerModel.h"
#include "game/GameManager.h"
#include "game/TimerUtil.h"
#include "hud/CoinsUIScript.h"
#include "hud/HudSounds.h"
#include "hud/NumberTextChangeScript.h"
#include "hud/PlayerUIMessageScript.h"
#include "hud/WinMenuScript.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw::test {
namespace {

using GameType = GameManager::GameType;

std::string textOf(const std::string& object, GameObject* page = nullptr) {
    Transform* found = page ? page->transform()->find(object) : nullptr;
    GameObject* o = page ? (found ? found->gameObject() : nullptr) : GameObject::find(object);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
}

TEST(Pages, PauseStopsTheGameAndResumeLetsItRun) {
    HudWorld w(GameType::FREE);
    w.loadInterface();
    w.step();
    ASSERT_EQ(w.menu->currentPage(), "gameUI");
    ASSERT_TRUE(w.tap("PauseButton"));
    EXPECT_EQ(w.menu->currentPage(), "pauseMenu");
    EXPECT_TRUE(TimerUtil::paused());
    // The object lookup finds no hidden control, so a null result here means that the play
    // controls went away with the gameUI page.
    EXPECT_FALSE(HudWorld::shown("Shoot_Gun"));
    EXPECT_EQ(HudSounds::lastPlayed(), HudSounds::pauseSound);
    // Free roaming offers the reset of the position.
    EXPECT_TRUE(HudWorld::shown("ResetPositionButton"));
    ASSERT_TRUE(w.tap("ResumeButton"));
    EXPECT_EQ(w.menu->currentPage(), "gameUI");
    EXPECT_FALSE(TimerUtil::paused());
}

TEST(Pages, AnOnlineGameShowsThePausePageButRunsOn) {
    HudWorld w(GameType::ONLINE_ARENA);
    w.loadInterface();
    w.step();
    ASSERT_TRUE(w.tap("PauseButton"));
    EXPECT_EQ(w.menu->currentPage(), "pauseMenu");
    // The only difference from the free roaming test is the game type: the same tap opens the same
    // page, yet game time is not held.
    EXPECT_FALSE(TimerUtil::paused());
    EXPECT_FALSE(HudWorld::shown("ResetPositionButton"));
}

TEST(Pages, AWonBattleOpensTheVictoryPageAfterFourSecondsAndPaysOnce) {
    HudWorld w(GameType::BATTLE);
    GameManager& game = GameManager::instance();
    game.battleCoinAward = 1200;
    game.battleRankAward = 12;
    game.destroyedEnemyCount = 3;
    PlayerModel& profile = PlayerModel::instance();
    // The totals before the win are kept because the profile need not start at zero; the checks
    // below compare differences.
    const int coins = profile.coins(), rank = profile.rank();
    w.loadInterface();
    w.step();
    game.doWinAction();
    EXPECT_EQ(HudSounds::lastPlayed(), HudSounds::winSound);
    game.doDeathAction(GameManager::DeathReason::DESTROY); // too late: the first ending stands
    // The sound is still the victory one, so the second ending was turned away before it played
    // anything.
    EXPECT_EQ(HudSounds::lastPlayed(), HudSounds::winSound);
    // The two waits, 3.9 s and then 0.2 s, enclose the opening delay: the page must still be
    // closed at 3.9 s and open at 4.1 s.
    w.stepSeconds(3.9);
    EXPECT_EQ(w.menu->currentPage(), "gameUI");
    w.stepSeconds(0.2);
    EXPECT_EQ(w.menu->currentPage(), "winMenu");
    w.stepSeconds(5);
    EXPECT_EQ(profile.coins(), coins + 1200);
    EXPECT_EQ(profile.rank(), rank + 12);
    EXPECT_EQ(textOf("RewardCoins"), "1200$");
    EXPECT_EQ(textOf("RewardCoinsShadow"), "1200$");
    EXPECT_EQ(textOf("RewardRank"), "12");
    EXPECT_EQ(textOf("DestroyedShips"), "3");
    EXPECT_TRUE(WinMenuScript::lastPaid().paid);
    // Shown again (say after a pause), the page pays nothing more.
    w.menu->pages.winMenu->setActive(false);
    // The page was switched off first, so this call really activates it again, and the frames
    // after it give a second payment the chance to happen.
    w.menu->openWinMenu();
    w.step(3);
    EXPECT_EQ(profile.coins(), coins + 1200);
    // The world runs on behind the page for 30 s, then stops.
    EXPECT_FALSE(TimerUtil::paused());
    // The 30 s count from the first opening. That was about 4 s after the win, and this wait ends
    // a little over 35 s after it, so some 31 s have passed. Since the page was shown again only
    // about 26 s have passed, so showing it again must not restart the countdown.
    w.stepSeconds(26);
    EXPECT_TRUE(TimerUtil::paused());
}

TEST(Pages, DefeatInABattleShowsGameOverAndTheDefeatPage) {
    HudWorld w(GameType::BATTLE);
    w.loadInterface();
    w.step();
    GameManager::instance().doDeathAction(GameManager::DeathReason::DESTROY);
    EXPECT_EQ(HudSounds::lastPlayed(), HudSounds::deathSound);
    // No frame runs between the defeat and this check: the message has to be written within the
    // call itself.
    EXPECT_EQ(textOf("PlayerMessage"), "Game Over");
    Text* line = GameObject::find("PlayerMessage")->getComponent<Text>();
    EXPECT_EQ(line->color, GameManager::deathMessageColor);
    // The defeat page has a longer delay than the victory page: it is closed at 6.9 s and open at
    // 7.1 s.
    w.stepSeconds(6.9);
    EXPECT_EQ(w.menu->currentPage(), "gameUI");
    w.stepSeconds(0.2);
    EXPECT_EQ(w.menu->currentPage(), "deathMenu");
    // The world stops sooner behind this page too. It still runs about 9.6 s after the opening and
    // stands still at about 10.6 s.
    w.stepSeconds(9.5);
    EXPECT_FALSE(TimerUtil::paused());
    w.stepSeconds(1);
    EXPECT_TRUE(TimerUtil::paused());
}

TEST(Pages, TheEndOfFreeRoamingShowsWhatWasEarnedAndAddsTheRankAward) {
    HudWorld w(GameType::FREE);
    GameManager& game = GameManager::instance();
    PlayerModel& profile = PlayerModel::instance();
    w.loadInterface();
    w.step();
    // An assertion rather than an expectation, because the next line dereferences the instance.
    ASSERT_TRUE(CoinsUIScript::instance);
    CoinsUIScript::instance->setCoins(700);
    game.destroyedEnemyCount = 45;
    game.timerTime = 75.4f;
    const int rank = profile.rank();
    game.doDeathAction(GameManager::DeathReason::DESTROY);
    EXPECT_EQ(textOf("PlayerMessage"), "Game Finished");
    w.stepSeconds(7.1);
    EXPECT_EQ(w.menu->currentPage(), "gameFinishedMenu");
    w.stepSeconds(6);
    EXPECT_EQ(textOf("RewardCoins", w.menu->pages.gameFinishedMenu), "700$");
    EXPECT_EQ(textOf("RewardRank", w.menu->pages.gameFinishedMenu), "2");
    EXPECT_EQ(textOf("DestroyedShips", w.menu->pages.gameFinishedMenu), "45");
    // 75.4 s is one minute and 15 s, with the fraction left out. The page is read about 13 s after
    // the end, so the time shown must be the one at which the game ended.
    EXPECT_EQ(textOf("Time", w.menu->pages.gameFinishedMenu), "01:15");
    EXPECT_EQ(profile.rank(), rank + 2);
}

TEST(Pages, AGameWithATimeLimitCountsItDownAndEndsWhenTheTimeIsUp) {
    HudWorld w(GameType::FREE);
    GameManager& game = GameManager::instance();
    // The limit lives in the shared GameManager and would reach later tests. The destructor clears
    // it even when an ASSERT leaves the test early.
    struct NoLimitAfter {
        ~NoLimitAfter() { GameManager::instance().timeLimit = 0; }
    } restore;
    game.timeLimit = 5;
    // The limit has to be set before this call, which loads the clock from it.
    game.awakeGame();
    w.loadInterface();
    w.step();
    // One frame has taken a little off the 5 s, and the clock shows whole seconds rounded down,
    // hence 4 and not 5.
    EXPECT_EQ(textOf("Clock"), "00:04");
    w.stepSeconds(4.8);
    EXPECT_FALSE(game.isGameFinished);
    w.stepSeconds(0.3);
    ASSERT_TRUE(game.isGameFinished);
    // The wait runs about 0.1 s past the limit, so an exact zero shows that the clock is held
    // there and does not go negative.
    EXPECT_EQ(game.timerTime, 0.0f);
    EXPECT_EQ(textOf("PlayerMessage"), "Game Finished");
    w.stepSeconds(7.1);
    EXPECT_EQ(w.menu->currentPage(), "gameFinishedMenu");
    w.stepSeconds(1);
    EXPECT_EQ(textOf("Time", w.menu->pages.gameFinishedMenu), "00:00");
    // Without a limit the next game's clock counts up again.
    game.timeLimit = 0;
    game.awakeGame();
    EXPECT_EQ(game.timerTime, 0.0f);
}

TEST(Pages, AScenePartThatIsMissingIsNamedOnceAndTheRestWorks) {
    HudWorld w(GameType::BATTLE);
    LogCapture log;
    GameObject* o = GameObject::create("Menu");
    // The object stays inactive while the controller is added and given its only page. Activating
    // it then starts the controller with that page in place, so the log must already be capturing.
    o->setActive(false);
    auto* menu = o->addComponent<GameMenuController>();
    GameObject* pause = GameObject::create("PauseMenu");
    pause->setActive(false);
    menu->pages.pauseMenu = pause;
    o->setActive(true);
    int named = 0;
    for (const std::string& line : log.lines())
        named += line.find("GameMenuController: the scene has no") != std::string::npos;
    EXPECT_EQ(named, 6); // five pages and the message line
    EXPECT_TRUE(log.contains("the scene has no gameUI"));
    // This hand-made button stands in for the missing interface. A finger reaches it through its
    // collider, so it needs the UI layer and a place on the UI plane.
    GameObject::create("PauseButton")->addComponent<BoxCollider>()->setSize(Vector3(0.1f, 0.1f, 0.05f));
    GameObject::find("PauseButton")->setLayer(LayerMask::nameToLayer("UI"));
    GameObject::find("PauseButton")->transform()->setPosition(Vector3(0, 0, HudWorld::uiDepth));
    ASSERT_TRUE(w.tap("PauseButton"));
    EXPECT_TRUE(pause->activeSelf());
    // There is no message line and no victory page here. The hint, and the win followed by 5 s,
    // which is longer than the page's delay, must simply pass without a crash.
    menu->showHint("nobody reads this");
    GameManager::instance().doWinAction();
    w.stepSeconds(5);
    EXPECT_TRUE(GameManager::instance().isGameFinished);
}

} // namespace
} // namespace iw::test
