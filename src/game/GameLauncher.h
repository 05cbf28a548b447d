#pragma once
// Starting the program straight in a game (the command line's --game): sets the game state and the
// profile exactly as the front end would before it loads a game scene, then loads the scene through
// the scene loader. Without a game kind the program starts at the intro.
#include <memory>
#include <optional>
#include <string>

namespace iw {

class AsyncOperation;

class GameLauncher {
public:
    struct Options {
        /// "" (the intro), "free", "battle" or "arena".
        std::string game;
        /// Battle only; absent values keep the stored choices of the battle setup.
        std::optional<int> enemies; // 1 … maxEnemies
        std::optional<int> friends; // 0 … maxFriends
        std::string difficulty;     // "", "easy", "medium", "hard"
        std::string world;          // a battle world's scene name
        /// The catalogue index of the vehicle to sail; absent keeps the profile's selection.
        std::optional<int> vehicle;
    };

    /// Checks the options, then sets the game state and profile and starts loading the scene
    /// ("ocean", the battle world, "Online-Volcano"; "intro" without a game kind). False, with a
    /// one-line reason in `error` and nothing changed, when an option names something that does
    /// not exist. The scene appears at the end of a frame once it is read.
    static bool launch(const Options& options, std::string& error);

    /// Blocks until the scene that launch started has been read (wall time, at most
    /// sceneReadTimeout seconds), so that the next frame shows it. Headless runs call it before
    /// their first frame: a background read would otherwise finish after a frame count that
    /// depends on the machine, and runs would not repeat. False when no scene is being read.
    static bool waitUntilSceneRead();

    /// The kind of the current game for reports: "free", "battle", "arena" or "online-battle".
    static std::string gameKind();
    /// "running" until the game ends, then "defeat", "victory" or "finished".
    static std::string outcome();

    /// The battle setup's awards for a battle: coins and rank points.
    static int calculateAward(int enemies, int friends, int difficulty);
    static int calculateRankAward(int coinAward);

    static constexpr const char* introScene = "intro";
    static constexpr double sceneReadTimeout = 30.0;
    static constexpr const char* freeScene = "ocean";
    static constexpr const char* arenaScene = "Online-Volcano";
    static constexpr int maxEnemies = 8;
    static constexpr int maxFriends = 7;

private:
    static std::shared_ptr<AsyncOperation>& sceneLoad();
};

} // namespace iw
