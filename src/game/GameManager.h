#pragma once
// The state of the game being played or about to be played: its kind, the battle settings chosen
// in the front end, the awards promised for winning, a few counters and the player's vehicle. It
// prepares each game scene and is the single place where a game ends, in defeat or victory, once.
// One manager per process, created on first use; it survives scene changes.
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Vehicle;
class WaterVehicleScript;

class GameManager {
public:
    enum class GameType { FREE = 0, BATTLE = 1, ONLINE_BATTLE = 2, ONLINE_ARENA = 3 };
    enum class Difficulty { EASY = 0, MEDIUM = 1, HARD = 2 };
    enum class DeathReason { TIME = 0, DESTROY = 1, WATER = 2 };

    /// How a game ended, as the player sees it: the message on the message line and the in-game
    /// page that opens after a delay.
    struct Ending {
        enum class Outcome { RUNNING, DEFEAT, VICTORY, FINISHED };
        Outcome outcome = Outcome::RUNNING;
        /// Empty when no message is shown.
        std::string message;
        Color messageColor;
        /// The in-game menu operation that opens the page ("" while running).
        std::string menuMethod;
        float menuDelay = 0.0f;

        /// "running", "defeat", "victory", "finished".
        static const char* outcomeName(Outcome outcome);
    };

    /// The single manager, created on the first call.
    static GameManager& instance();

    GameManager() = default;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    /// The kind of the current or next game; set by the front end before a game scene is loaded.
    GameType gameType = GameType::ONLINE_ARENA;
    /// True once the current game has ended in defeat or victory.
    bool isGameFinished = false;
    /// The scene object "MainCamera" of the current game scene.
    Ref<Transform> currentCamera;
    /// The player's vehicle in the current game scene (set by the scene start).
    Ref<WaterVehicleScript> currentVehicleScript;
    /// Computer vehicles alive, kept by the spawning code.
    int createdCharactersCount = 0;
    /// Enemies destroyed by the player in this game.
    int destroyedEnemyCount = 0;
    /// Coins and rank points paid for winning the battle (computed by the battle setup).
    int battleCoinAward = 0;
    int battleRankAward = 0;
    /// Seconds shown by the game clock.
    float timerTime = 0.0f;
    /// Seconds each game of this run may last (0: no limit). The game clock starts there and counts
    /// down; when it reaches 0 the time is up and the game ends (DeathReason TIME).
    float timeLimit = 0.0f;
    /// The first ending of the current game (outcome RUNNING until then).
    Ending ending;

    /// True for the online kinds.
    static bool isOnline();

    /// The difficulty stored under "difficulty" (default MEDIUM), cached after the first read.
    Difficulty difficulty();
    void setDifficulty(Difficulty value);
    /// The battle world's scene name, "WorldName" (default "Ocean-Battle").
    std::string worldName();
    void setWorldName(const std::string& value);
    /// Enemies in a battle, "EnemyCount" (default 4).
    int enemyCount();
    void setEnemyCount(int value);
    /// Computer friends in a battle, "FriendCount" (default 3).
    int friendCount();
    void setFriendCount(int value);
    /// The profile's selected vehicle (catalogue index).
    int currentVehicle();
    void setCurrentVehicle(int value);
    /// The catalogue entry of currentVehicle; null when there is none.
    Vehicle* getCurrentVehicleModel();

    /// Prepares a game scene; called by the scene start when it is created, before any other game
    /// component starts: camera, frame rate, battle rosters, counters, time scale, start event.
    void awakeGame();
    /// Ends the game in defeat (in free roaming and the arena it simply ends). Ignored once the
    /// game has ended.
    void doDeathAction(DeathReason reason);
    /// Ends the game in victory. Ignored once the game has ended.
    void doWinAction();

    /// "TIME", "DESTROY", "WATER".
    static const char* deathReasonName(DeathReason reason);
    /// "FREE", "BATTLE", "ONLINE_BATTLE", "ONLINE_ARENA".
    static const char* gameTypeName(GameType type);

    static constexpr const char* mainCameraName = "MainCamera";
    static constexpr int gameFrameRate = 40;
    static constexpr float deathMenuDelay = 7.0f;
    static constexpr float winMenuDelay = 4.0f;
    static constexpr Color deathMessageColor{0.9f, 0.01f, 0.01f, 1.0f};
    static constexpr const char* looseReasonPrefix = "loose _reason_";

    static constexpr const char* difficultyKey = "difficulty";
    static constexpr const char* worldNameKey = "WorldName";
    static constexpr const char* enemyCountKey = "EnemyCount";
    static constexpr const char* friendCountKey = "FriendCount";
    static constexpr Difficulty defaultDifficulty = Difficulty::MEDIUM;
    static constexpr const char* defaultWorldName = "Ocean-Battle";
    static constexpr int defaultEnemyCount = 4;
    static constexpr int defaultFriendCount = 3;

private:
    /// Records the ending and hands it to the in-game menu and the sound effects.
    void endGame(const Ending& how);

    int _difficulty = -1; // -1: not read yet
};

// Inline: every gun asks whether the game is online every frame.
inline GameManager& GameManager::instance() {
    static GameManager manager;
    return manager;
}

inline bool GameManager::isOnline() {
    const GameType t = instance().gameType;
    return t == GameType::ONLINE_BATTLE || t == GameType::ONLINE_ARENA;
}

} // namespace iw
