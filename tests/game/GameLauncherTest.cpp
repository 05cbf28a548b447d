#include <gtest/gtest.h>

#include "GameWorld.h"
#include "data/Registry.h"
#include "game/GameLauncher.h"
#include "game/GameManager.h"
#include "platform/prefs.h"
#include "platform/scenes.h"

namespace iw {
namespace {

using GameType = GameManager::GameType;

// The world starts as ONLINE_BATTLE, a type that none of the launches here choose, so a changed
// type proves that a launch took effect and an unchanged one that it was refused.
class GameLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* scene : {"intro", "ocean", "Ocean-Battle", "Online-Volcano", "Archipelago"}) {
            // A battle world has the place where the player starts.
            const bool battle = std::string(scene) == "Ocean-Battle" || std::string(scene) == "Archipelago";
            // For "Archipelago" the pieces join to {"objects": [{"name": "Archipelago marker"},
            // {"name": "BattleStartPosition"}]}; for "ocean" the list ends after the marker.
            w.useContent(std::string("scenes/") + scene + ".json",
                         std::string(R"({"objects": [{"name": ")") + scene + R"( marker"})" +
                             (battle ? R"(, {"name": "BattleStartPosition"})" : "") + "]}");
        }
    }
    // Also holds the launcher to its contract that the error text is empty exactly when the launch
    // succeeds.
    bool launch(const GameLauncher::Options& o) {
        std::string error;
        bool ok = GameLauncher::launch(o, error);
        EXPECT_EQ(ok, error.empty()) << error;
        return ok;
    }

    test::GameWorld w{GameType::ONLINE_BATTLE};
};

// The expected ranks fit coins / 200 rounded half to even: 3250 gives 16.25 and so 16, 14700 gives
// 73.5 and so 74, but 500 gives 2.5 and so 2.
TEST(GameLauncherAwards, BattleAwardsFollowTeamsAndDifficulty) {
    struct Case {
        int enemies, friends;
        GameManager::Difficulty difficulty;
        int coins, rank;
    };
    for (const Case& c : {Case{4, 3, GameManager::Difficulty::MEDIUM, 3250, 16},
                          Case{8, 0, GameManager::Difficulty::HARD, 14700, 74},
                          Case{1, 7, GameManager::Difficulty::EASY, 500, 2},
                          Case{1, 0, GameManager::Difficulty::EASY, 1050, 5}}) {
        SCOPED_TRACE(testing::Message() << c.enemies << " enemies, " << c.friends << " friends");
        const int coins = GameLauncher::calculateAward(c.enemies, c.friends, static_cast<int>(c.difficulty));
        EXPECT_EQ(coins, c.coins);
        EXPECT_EQ(GameLauncher::calculateRankAward(coins), c.rank);
    }
}

TEST_F(GameLauncherTest, FreeGameSailsTheChosenVehicleInTheOcean) {
    ASSERT_TRUE(launch({.game = "free", .vehicle = 1}));
    EXPECT_EQ(GameManager::instance().gameType, GameType::FREE);
    EXPECT_EQ(GameManager::instance().currentVehicle(), 1);
    EXPECT_EQ(Registry::getSelectedVehicle(), "Destroyer");
    EXPECT_EQ(w.events("page view: ocean"), 1);
    EXPECT_TRUE(w.runUntilActive("ocean"));
    EXPECT_EQ(GameLauncher::gameKind(), "free");
    EXPECT_EQ(GameLauncher::outcome(), "running");
}

TEST_F(GameLauncherTest, BattleIsSetUpAsTheBattleSetupWouldAndLoadsItsWorld) {
    ASSERT_TRUE(
        launch({.game = "battle", .enemies = 8, .friends = 0, .difficulty = "hard", .world = "Archipelago"}));
    GameManager& game = GameManager::instance();
    EXPECT_EQ(game.gameType, GameType::BATTLE);
    EXPECT_EQ(PlayerPrefs::getInt("EnemyCount"), 8);
    EXPECT_EQ(PlayerPrefs::getInt("FriendCount"), 0);
    EXPECT_EQ(PlayerPrefs::getInt("difficulty"), 2);
    EXPECT_EQ(PlayerPrefs::getString("WorldName"), "Archipelago");
    EXPECT_EQ(game.battleCoinAward, 14700);
    EXPECT_EQ(game.battleRankAward, 74);
    EXPECT_EQ(w.events("battle_world_Archipelago"), 1);
    // No vehicle was named, so the event carries the one selected in a fresh store.
    EXPECT_EQ(w.events("battle_start_Cruiser"), 1);
    EXPECT_EQ(w.events("page view: Archipelago"), 1);
    EXPECT_TRUE(w.runUntilActive("Archipelago"));
    EXPECT_EQ(GameLauncher::gameKind(), "battle");
}

TEST_F(GameLauncherTest, BattleWithoutChoicesKeepsTheStoredOnesAndTheDefaultWorld) {
    ASSERT_TRUE(launch({.game = "battle"}));
    // 3250 is the award for 4 enemies, 3 friends and medium difficulty, which are the values a
    // fresh store gives.
    EXPECT_EQ(GameManager::instance().battleCoinAward, 3250);
    EXPECT_EQ(w.events("page view: Ocean-Battle"), 1);
    EXPECT_TRUE(w.runUntilActive("Ocean-Battle"));
}

TEST_F(GameLauncherTest, ArenaLoadsTheVolcano) {
    ASSERT_TRUE(launch({.game = "arena"}));
    EXPECT_EQ(GameManager::instance().gameType, GameType::ONLINE_ARENA);
    EXPECT_TRUE(w.runUntilActive("Online-Volcano"));
    EXPECT_EQ(GameLauncher::gameKind(), "arena");
}

TEST_F(GameLauncherTest, WithoutAGameKindTheIntroStarts) {
    ASSERT_TRUE(launch({}));
    EXPECT_TRUE(w.runUntilActive("intro"));
    EXPECT_EQ(w.totalEvents(), 0);
}

// Each entry has one bad value. With the battle launched above, the enemy cases pin the upper
// limit: 8 is accepted and 9 is refused.
TEST_F(GameLauncherTest, OptionsNamingNothingAreRefusedAndChangeNothing) {
    const std::vector<GameLauncher::Options> refused = {
        {.game = "race"},
        {.game = "battle", .enemies = 0},
        {.game = "battle", .enemies = 9},
        {.game = "battle", .friends = -1},
        {.game = "battle", .friends = 8},
        {.game = "battle", .difficulty = "insane"},
        {.game = "battle", .world = "Atlantis"},
        {.game = "free", .vehicle = 8},
    };
    for (const GameLauncher::Options& o : refused) {
        std::string error;
        EXPECT_FALSE(GameLauncher::launch(o, error));
        EXPECT_FALSE(error.empty());
    }
    // Checked once after the loop, so a single refused launch that had already written its type, a
    // preference or an event would show here.
    EXPECT_EQ(GameManager::instance().gameType, GameType::ONLINE_BATTLE);
    EXPECT_FALSE(PlayerPrefs::hasKey("EnemyCount"));
    EXPECT_FALSE(PlayerPrefs::hasKey("WorldName"));
    EXPECT_EQ(w.totalEvents(), 0);
    // A scene load completes during later frames, so a few must pass before an empty scene name
    // shows that none was requested.
    w.frame(5);
    EXPECT_EQ(SceneManager::activeSceneName(), "");
}

} // namespace
} // namespace iw
