/*
 * Turns start options into a running game: launch checks every option before it writes any state,
 * then stores the choices in the GameManager, the profile and the preferences, and finally starts
 * an asynchronous scene load. The handle of that load sits in one static slot behind sceneLoad,
 * which launch fills and waitUntilSceneRead polls, so waiting makes sense only after launch has
 * returned true. gameKind and outcome read the manager's state back as text for reports.
 */
#include "game/GameLauncher.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "data/Registry.h"
#include "data/Vehicle.h"
#include "data/Vehicles.h"
#include "game/GameManager.h"
#include "game/GameScript.h"
#include "game/SceneLoaderScript.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/scenes.h"
#include "services/NativeController.h"

namespace iw {

namespace {

using GameType = GameManager::GameType;
using Difficulty = GameManager::Difficulty;

// The battle setup's award formula.
constexpr int kAwardPerEnemy = 750;
// Friends lower the award because they make the battle easier: 4 enemies and 3 friends give 3000 -
// 750 + 1000 = 3250 coins on medium, 1950 on easy and 6825 on hard.
constexpr int kAwardPerFriend = 250;
constexpr int kAwardBase = 1000;
constexpr float kEasyAwardFactor = 0.6f;
constexpr float kHardAwardFactor = 2.1f;
constexpr int kMinCoinAward = 500;
constexpr float kCoinsPerRankPoint = 200.0f;
constexpr int kMinRankAward = 1;

template <class T> struct Named {
    const char* name;
    T value;
};
constexpr Named<GameType> kGameKinds[] = {
    {"free", GameType::FREE}, {"battle", GameType::BATTLE}, {"arena", GameType::ONLINE_ARENA}};
constexpr Named<Difficulty> kDifficulties[] = {
    {"easy", Difficulty::EASY}, {"medium", Difficulty::MEDIUM}, {"hard", Difficulty::HARD}};

/// The value of that name in the table; false when the table has no such name.
template <class T, std::size_t N> bool lookUp(const Named<T> (&table)[N], const std::string& name, T& out) {
    // The comparison is exact, so "Battle" does not match "battle". `out` is written only on a
    // match; after false the caller must not read a variable it left uninitialised.
    for (const Named<T>& entry : table)
        if (name == entry.name) {
            out = entry.value;
            return true;
        }
    return false;
}

// Returns false so that a check in launch can log, fill `error` and leave in one statement.
bool fail(std::string& error, const std::string& reason) {
    error = reason;
    Debug::log("GameLauncher: " + reason);
    return false;
}

/// A battle world is a scene with the place where the player's vehicle starts a battle.
bool isBattleWorld(const std::string& scene) { return SceneManager::sceneHasObject(scene, GameScript::battleStartName); }

/// The world saved by the last battle setup, or the default one when that is no battle world.
std::string savedBattleWorld(GameManager& game) {
    const std::string saved = game.worldName();
    if (isBattleWorld(saved)) return saved;
    Debug::log("GameLauncher: the saved world '" + saved + "' is not a battle world; sailing " +
               GameManager::defaultWorldName);
    // The default is returned untested; launch still checks that the scene exists before it
    // changes anything.
    return GameManager::defaultWorldName;
}

/// What the battle setup writes before its play button loads the world.
void setUpBattle(const GameLauncher::Options& o, GameManager& game) {
    Difficulty difficulty;
    // An empty name is not in the table, so the stored difficulty stays. launch has already turned
    // away other unknown names.
    if (lookUp(kDifficulties, o.difficulty, difficulty)) game.setDifficulty(difficulty);
    if (o.enemies) game.setEnemyCount(*o.enemies);
    if (o.friends) game.setFriendCount(*o.friends);
    if (!o.world.empty()) game.setWorldName(o.world);
    // Must come after the setters, because the getters supply stored values for whatever the
    // options left out. With 8 enemies given and the defaults of 3 friends and medium, this yields
    // 6000 - 750 + 1000 = 6250 coins and 31 rank points.
    game.battleCoinAward = GameLauncher::calculateAward(game.enemyCount(), game.friendCount(),
                                                        static_cast<int>(game.difficulty()));
    game.battleRankAward = GameLauncher::calculateRankAward(game.battleCoinAward);
}

} // namespace

int GameLauncher::calculateAward(int enemies, int friends, int difficulty) {
    int a = kAwardPerEnemy * enemies - kAwardPerFriend * friends + kAwardBase;
    if (difficulty == static_cast<int>(Difficulty::EASY))
        a = Mathf::roundToInt(static_cast<float>(a) * kEasyAwardFactor);
    else if (difficulty == static_cast<int>(Difficulty::HARD))
        a = Mathf::roundToInt(static_cast<float>(a) * kHardAwardFactor);
    // The floor applies after the difficulty factor. One enemy with 7 friends gives 750 - 1750 +
    // 1000 = 0 on every difficulty, and 500 is paid.
    return a > kMinCoinAward ? a : kMinCoinAward;
}

int GameLauncher::calculateRankAward(int coinAward) {
    // 3250 coins give 16.25, rounded to 16. Awards from calculateAward are at least 500, so the
    // floor of 1 matters only for smaller arguments, such as 40 coins, which would round to 0.
    const int r = Mathf::roundToInt(static_cast<float>(coinAward) / kCoinsPerRankPoint);
    return r > kMinRankAward ? r : kMinRankAward;
}

bool GameLauncher::launch(const Options& o, std::string& error) {
    // Leaves before the checks, so without a game kind the other options are neither checked nor
    // applied.
    if (o.game.empty()) {
        sceneLoad() = SceneManager::loadSceneAsync(introScene);
        return true;
    }
    GameType type;
    if (!lookUp(kGameKinds, o.game, type))
        return fail(error, "unknown game kind '" + o.game + "' (free, battle, arena)");
    // Only gives lookUp a place to write; setUpBattle looks the name up again once all checks have
    // passed.
    Difficulty unused;
    if (!o.difficulty.empty() && !lookUp(kDifficulties, o.difficulty, unused))
        return fail(error, "unknown difficulty '" + o.difficulty + "' (easy, medium, hard)");
    // The ranges are checked for every game kind, although only a battle uses the numbers.
    if (o.enemies && (*o.enemies < 1 || *o.enemies > maxEnemies))
        return fail(error, "--enemies must be 1 to " + std::to_string(maxEnemies));
    if (o.friends && (*o.friends < 0 || *o.friends > maxFriends))
        return fail(error, "--friends must be 0 to " + std::to_string(maxFriends));
    Vehicles& catalogue = Vehicles::instance();
    if (o.vehicle && !catalogue.getByIndex(*o.vehicle))
        return fail(error, "--vehicle must be 0 to " + std::to_string(catalogue.vehicleCount() - 1));
    GameManager& game = GameManager::instance();
    // A world that does not exist passes this test on purpose, so that the later existence check
    // reports it with the more fitting message.
    if (type == GameType::BATTLE && !o.world.empty() && SceneManager::sceneExists(o.world) &&
        !isBattleWorld(o.world))
        return fail(error, "'" + o.world + "' is not a battle world (it has no " +
                               GameScript::battleStartName + ")");
    // The world option counts only for a battle; free and arena games have fixed scenes.
    const std::string scene = type == GameType::FREE     ? freeScene
                              : type == GameType::BATTLE ? (o.world.empty() ? savedBattleWorld(game) : o.world)
                                                         : arenaScene;
    // The last check. Everything below changes state, so a new check belongs above this point to
    // keep a failed launch without effect.
    if (!SceneManager::sceneExists(scene)) return fail(error, "no scene named '" + scene + "'");

    if (o.vehicle) {
        game.setCurrentVehicle(*o.vehicle);
        // Cannot be null here, since the same index was looked up successfully among the checks.
        Vehicle* chosen = catalogue.getByIndex(*o.vehicle);
        Registry::setSelectedVehicle(chosen->name);
        if (!chosen->isBought())
            Debug::log("GameLauncher: " + chosen->name + " is not owned; sailing it anyway");
    }
    // Has to be set before the scene loads: awakeGame reads it to choose the camera range and the
    // start event.
    game.gameType = type;
    if (type == GameType::BATTLE) {
        setUpBattle(o, game);
        NativeController::trackEvent("battle_world_" + scene);
        // Null when the profile's selected index has no catalogue entry; then only the world event
        // is sent.
        if (Vehicle* model = game.getCurrentVehicleModel())
            NativeController::trackEvent("battle_start_" + model->name);
    }
    sceneLoad() = SceneLoaderScript::loadScene(scene);
    return true;
}

std::shared_ptr<AsyncOperation>& GameLauncher::sceneLoad() {
    // Created on first use and returned by reference, so launch can assign to the slot. It stays
    // empty until a load has been started.
    static std::shared_ptr<AsyncOperation> load;
    return load;
}

bool GameLauncher::waitUntilSceneRead() {
    // The copy shares ownership, which keeps the operation alive for the whole loop.
    std::shared_ptr<AsyncOperation> load = sceneLoad();
    if (!load) return false;
    // Read means: done, or waiting at the last step for its activation.
    constexpr float kReadProgress = 0.9f;
    // A steady clock keeps the limit right even if the system time is adjusted during the wait.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(sceneReadTimeout);
    while (!load->isDone() && load->progress() < kReadProgress) {
        if (std::chrono::steady_clock::now() > limit) {
            Debug::log("GameLauncher: the scene is still being read; starting anyway");
            // A timeout gives false just as a missing load does; the log line tells the two apart.
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string GameLauncher::gameKind() {
    switch (GameManager::instance().gameType) {
    case GameType::FREE:
        return "free";
    case GameType::BATTLE:
        return "battle";
    // launch cannot choose this kind, as its name table has no entry for it.
    case GameType::ONLINE_BATTLE:
        return "online-battle";
    default:
        return "arena";
    }
}

std::string GameLauncher::outcome() {
    return GameManager::Ending::outcomeName(GameManager::instance().ending.outcome);
}

} // namespace iw
