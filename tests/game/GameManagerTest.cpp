/*
 * Checks the game manager's life over one game: stored battle choices, the reset when a game scene
 * awakes, and the single ending by death or win. The settings tests build their own managers over
 * a fresh store, while the others use the shared instance, which the battle manager and the camera
 * setup also relate to. An ending latches isGameFinished, after which further endings are ignored
 * until awakeGame() clears it. Events are counted in total as well as by name, so an extra event
 * fails a test too.
 */
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "battle/BattleManager.h"
#include "game/GameManager.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"

namespace iw {
namespace {

using GameType = GameManager::GameType;
using Outcome = GameManager::Ending::Outcome;

// These defaults also decide the award of a battle launched without choices.
TEST(GameManagerSettings, FreshStoreGivesTheBattleSetupDefaults) {
    test::GameWorld w;
    GameManager game;
    EXPECT_EQ(game.difficulty(), GameManager::Difficulty::MEDIUM);
    EXPECT_EQ(game.worldName(), "Ocean-Battle");
    EXPECT_EQ(game.enemyCount(), 4);
    EXPECT_EQ(game.friendCount(), 3);
}

// The keys and the numeric form of the difficulty (HARD is 2) are what saved preferences hold, so
// changing either would orphan the choices players have already stored.
TEST(GameManagerSettings, ChoicesAreStoredUnderTheirKeys) {
    test::GameWorld w;
    GameManager game;
    game.setDifficulty(GameManager::Difficulty::HARD);
    game.setWorldName("Online-Volcano");
    game.setEnemyCount(8);
    game.setFriendCount(0);
    EXPECT_EQ(PlayerPrefs::getInt("difficulty"), 2);
    EXPECT_EQ(PlayerPrefs::getString("WorldName"), "Online-Volcano");
    EXPECT_EQ(PlayerPrefs::getInt("EnemyCount"), 8);
    EXPECT_EQ(PlayerPrefs::getInt("FriendCount"), 0);

    // A second manager has seen none of the setters, so it can know the difficulty only from the
    // store.
    GameManager restarted;
    EXPECT_EQ(restarted.difficulty(), GameManager::Difficulty::HARD);
}

// BATTLE alone shortens the camera's far plane, from 3000 to 950, and has its own start event; the
// other three types keep the plane and share "free_start".
TEST(GameManagerAwake, ResetsTheGameAndSendsTheStartEventOfItsKind) {
    struct Case {
        GameType type;
        const char* event;
        float farClip;
    };
    for (const Case& c :
         {Case{GameType::FREE, "free_start", 3000}, Case{GameType::BATTLE, "battle_start", 950},
          Case{GameType::ONLINE_BATTLE, "free_start", 3000},
          Case{GameType::ONLINE_ARENA, "free_start", 3000}}) {
        SCOPED_TRACE(c.event);
        // A new world for each case keeps the event counts of one game type out of the next.
        test::GameWorld w(c.type);
        GameObject* cameraObject = GameObject::create("MainCamera");
        auto* camera = cameraObject->addComponent<Camera>();
        camera->farClipPlane = 3000;
        GameManager& game = GameManager::instance();
        // Each value is first moved away from its reset state, including a stopped clock, so that
        // the checks after awakeGame() cannot pass by accident.
        game.destroyedEnemyCount = 3;
        game.createdCharactersCount = 2;
        game.isGameFinished = true;
        game.timerTime = 12;
        game.ending.outcome = Outcome::VICTORY;
        BattleManager::instance().createdFriendsCount = 4;
        Time::setTimeScale(0);

        game.awakeGame();

        EXPECT_EQ(game.currentCamera.get(), cameraObject->transform());
        EXPECT_EQ(camera->farClipPlane, c.farClip);
        EXPECT_EQ(Time::targetFrameRate(), 40);
        EXPECT_EQ(BattleManager::instance().createdFriendsCount, 0);
        EXPECT_EQ(game.destroyedEnemyCount, 0);
        EXPECT_EQ(game.createdCharactersCount, 0);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(game.isGameFinished);
        EXPECT_EQ(game.timerTime, 0.0f);
        EXPECT_EQ(game.ending.outcome, Outcome::RUNNING);
        EXPECT_EQ(w.events(c.event), 1);
        EXPECT_EQ(w.totalEvents(), 1);
    }
}

// The two online types differ: the arena ends as FINISHED with its own event, while the online
// battle ends as DEFEAT but reports "free_death".
TEST(GameManagerEnding, DeathEndsEachKindOfGameOnceWithItsMessagePageAndEvents) {
    struct Case {
        GameType type;
        Outcome outcome;
        const char* message;
        const char* menuMethod;
        const char* event;
    };
    for (const Case& c :
         {Case{GameType::FREE, Outcome::FINISHED, "Game Finished", "openGameFinishedMenu", "free_death"},
          Case{GameType::ONLINE_ARENA, Outcome::FINISHED, "Game Finished", "openGameFinishedMenu",
               "arena_death"},
          Case{GameType::BATTLE, Outcome::DEFEAT, "Game Over", "openDeathMenu", "battle_death"},
          Case{GameType::ONLINE_BATTLE, Outcome::DEFEAT, "Game Over", "openDeathMenu", "free_death"}}) {
        SCOPED_TRACE(c.event);
        test::GameWorld w(c.type);
        GameManager& game = GameManager::instance();

        game.doDeathAction(GameManager::DeathReason::DESTROY);

        EXPECT_TRUE(game.isGameFinished);
        EXPECT_EQ(game.ending.outcome, c.outcome);
        EXPECT_EQ(game.ending.message, c.message);
        EXPECT_EQ(game.ending.messageColor, Color(0.9f, 0.01f, 0.01f, 1));
        EXPECT_EQ(game.ending.menuMethod, c.menuMethod);
        EXPECT_EQ(game.ending.menuDelay, 7.0f);
        EXPECT_EQ(w.events(c.event), 1);
        EXPECT_EQ(w.events("loose _reason_DESTROY"), 1);
        // One event for the kind of game and one for the reason make two; the total must stay at
        // two after the repeated calls below.
        EXPECT_EQ(w.totalEvents(), 2);

        game.doDeathAction(GameManager::DeathReason::DESTROY);
        game.doWinAction();
        EXPECT_EQ(game.ending.outcome, c.outcome) << "the first ending wins";
        EXPECT_EQ(w.totalEvents(), 2);
    }
}

// The death and the second win come after the first win, so they must change neither the outcome
// nor the event count. A win also leaves the message empty, unlike a death.
TEST(GameManagerEnding, WinOpensTheWinPageAfterFourSecondsAndLaterDeathIsIgnored) {
    for (GameType type : {GameType::BATTLE, GameType::ONLINE_BATTLE}) {
        test::GameWorld w(type);
        GameManager& game = GameManager::instance();

        game.doWinAction();
        game.doDeathAction(GameManager::DeathReason::DESTROY);
        game.doWinAction();

        EXPECT_TRUE(game.isGameFinished);
        EXPECT_EQ(game.ending.outcome, Outcome::VICTORY);
        EXPECT_EQ(game.ending.message, "");
        EXPECT_EQ(game.ending.menuMethod, "openWinMenu");
        EXPECT_EQ(game.ending.menuDelay, 4.0f);
        EXPECT_EQ(w.events("battle_win"), 1);
        EXPECT_EQ(w.totalEvents(), 1);
    }
}

TEST(GameManagerEnding, NextGameSceneStartsRunningAgain) {
    test::GameWorld w(GameType::BATTLE);
    GameManager& game = GameManager::instance();
    game.doWinAction();
    // Without this reset the death below would be ignored as a late ending and the outcome would
    // not become DEFEAT.
    game.awakeGame();
    EXPECT_FALSE(game.isGameFinished);
    game.doDeathAction(GameManager::DeathReason::DESTROY);
    EXPECT_EQ(game.ending.outcome, Outcome::DEFEAT);
}

} // namespace
} // namespace iw
