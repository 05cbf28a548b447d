/*
 * Holds the state of one game at a time and settles how it ends. awakeGame resets the counters,
 * clock and ending when a game scene starts; after that the first call of doDeathAction or
 * doWinAction builds an Ending and hands it to endGame, which records it, plays a sound and
 * schedules the menu page. isGameFinished then turns away further endings until the next
 * awakeGame. The battle settings live in PlayerPrefs, with only the difficulty cached here, and
 * the vehicle selection lives in PlayerModel.
 */
#include "game/GameManager.h"

#include "battle/BattleManager.h"
#include "data/GameSettings.h"
#include "data/PlayerModel.h"
#include "data/Vehicles.h"
#include "hud/GameMenuController.h"
#include "hud/HudSounds.h"
#include "hud/PlayerUIMessageScript.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/time.h"
#include "services/MusicScript.h"
#include "services/NativeController.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {

GameManager::Ending deathEnding(GameManager::GameType type) {
    using GameType = GameManager::GameType;
    using Outcome = GameManager::Ending::Outcome;
    // Free roaming and the arena have no loser, so a death there gives FINISHED with its own page;
    // both battle kinds give DEFEAT.
    const bool justEnds = type == GameType::FREE || type == GameType::ONLINE_ARENA;
    GameManager::Ending e;
    e.outcome = justEnds ? Outcome::FINISHED : Outcome::DEFEAT;
    e.message = justEnds ? "Game Finished" : "Game Over";
    e.messageColor = GameManager::deathMessageColor;
    e.menuMethod = justEnds ? "openGameFinishedMenu" : "openDeathMenu";
    e.menuDelay = GameManager::deathMenuDelay;
    return e;
}

// The message stays empty, so endGame shows no line, and the page opens after 4 seconds instead of
// the 7 after a death.
GameManager::Ending winEnding() {
    GameManager::Ending e;
    e.outcome = GameManager::Ending::Outcome::VICTORY;
    e.menuMethod = "openWinMenu";
    e.menuDelay = GameManager::winMenuDelay;
    return e;
}

const char* deathEvent(GameManager::GameType type) {
    switch (type) {
    case GameManager::GameType::BATTLE:
        return "battle_death";
    case GameManager::GameType::ONLINE_ARENA:
        return "arena_death";
    default:
        return "free_death";
    }
}

} // namespace

const char* GameManager::Ending::outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::DEFEAT:
        return "defeat";
    case Outcome::VICTORY:
        return "victory";
    case Outcome::FINISHED:
        return "finished";
    // RUNNING lands here, the outcome a fresh Ending starts with.
    default:
        return "running";
    }
}

const char* GameManager::deathReasonName(DeathReason reason) {
    switch (reason) {
    case DeathReason::TIME:
        return "TIME";
    case DeathReason::WATER:
        return "WATER";
    default:
        return "DESTROY";
    }
}

const char* GameManager::gameTypeName(GameType type) {
    switch (type) {
    case GameType::FREE:
        return "FREE";
    case GameType::BATTLE:
        return "BATTLE";
    case GameType::ONLINE_BATTLE:
        return "ONLINE_BATTLE";
    default:
        return "ONLINE_ARENA";
    }
}

GameManager::Difficulty GameManager::difficulty() {
    // -1 lies outside the enum's 0 to 2 and so marks "not read yet". After the first read, a
    // change made to the preference by other means than setDifficulty goes unnoticed.
    if (_difficulty == -1)
        _difficulty = PlayerPrefs::getInt(difficultyKey, static_cast<int>(defaultDifficulty));
    return static_cast<Difficulty>(_difficulty);
}

void GameManager::setDifficulty(Difficulty value) {
    // Cache and preference are written together, so the getter and the next run see the same
    // value.
    _difficulty = static_cast<int>(value);
    PlayerPrefs::setInt(difficultyKey, _difficulty);
}

// Unlike the difficulty, these settings are read from the preferences on every call, so there is
// no cached copy to keep in step.
std::string GameManager::worldName() { return PlayerPrefs::getString(worldNameKey, defaultWorldName); }
void GameManager::setWorldName(const std::string& value) { PlayerPrefs::setString(worldNameKey, value); }
int GameManager::enemyCount() { return PlayerPrefs::getInt(enemyCountKey, defaultEnemyCount); }
void GameManager::setEnemyCount(int value) { PlayerPrefs::setInt(enemyCountKey, value); }
int GameManager::friendCount() { return PlayerPrefs::getInt(friendCountKey, defaultFriendCount); }
void GameManager::setFriendCount(int value) { PlayerPrefs::setInt(friendCountKey, value); }

// The manager keeps no index of its own; each call asks the profile, and getCurrentVehicleModel
// follows a new selection at once.
int GameManager::currentVehicle() { return PlayerModel::instance().selectedVehicleId(); }
void GameManager::setCurrentVehicle(int value) { PlayerModel::instance().setSelectedVehicleId(value); }
Vehicle* GameManager::getCurrentVehicleModel() { return Vehicles::instance().getByIndex(currentVehicle()); }

void GameManager::awakeGame() {
    GameObject* camera = GameObject::find(mainCameraName);
    // A scene without that object leaves the reference null and skips the clip plane setting.
    currentCamera = camera ? camera->transform() : nullptr;
    // Only a battle overrides the view distance; other kinds keep what the scene's camera has.
    if (gameType == GameType::BATTLE && camera)
        if (auto* lens = camera->getComponent<Camera>())
            lens->farClipPlane = GameSettings::battleVisibilityDistance;
    Time::setTargetFrameRate(gameFrameRate);
    BattleManager::instance().awakeGame();
    Resources::unloadUnusedAssets();
    destroyedEnemyCount = 0;
    createdCharactersCount = 0;
    MusicScript::pause();
    // Back to normal speed, so that a scale left by the previous game does not carry over.
    Time::setTimeScale(1.0f);
    // Lets the new game end again; without this reset both ending methods would return at once
    // after the first game.
    isGameFinished = false;
    // A game with a time limit shows it running out.
    timerTime = timeLimit > 0.0f ? timeLimit : 0.0f;
    // Replaces the whole previous ending, so outcome reports "running" again.
    ending = Ending();
    NativeController::trackEvent(gameType == GameType::BATTLE ? "battle_start" : "free_start");
}

void GameManager::doDeathAction(DeathReason reason) {
    // The first ending wins: a death reported after a victory, or a second death, changes nothing
    // and sends no events.
    if (isGameFinished) return;
    endGame(deathEnding(gameType));
    NativeController::trackEvent(deathEvent(gameType));
    // Prefix and reason form one event name, for example "loose _reason_TIME".
    NativeController::trackEvent(std::string(looseReasonPrefix) + deathReasonName(reason));
    isGameFinished = true;
}

void GameManager::doWinAction() {
    if (isGameFinished) return;
    endGame(winEnding());
    NativeController::trackEvent("battle_win");
    isGameFinished = true;
}

void GameManager::endGame(const Ending& how) {
    // Stored before the menu is looked up, so the outcome is known even in a scene without a menu.
    ending = how;
    // FINISHED shares the death sound; only a victory sounds different.
    HudSounds::play(how.outcome == Ending::Outcome::VICTORY ? HudSounds::winSound : HudSounds::deathSound);
    GameMenuController* menu = GameMenuController::instance();
    if (!menu) {
        Debug::log("GameManager: the scene has no GameMenuController; the end page cannot open");
        return;
    }
    // Empty for a victory. The message line is optional too: without one the page is still
    // scheduled.
    if (!how.message.empty())
        if (PlayerUIMessageScript* line = menu->playerUIMessage.get()) line->show(how.message, how.messageColor);
    // The page is opened by method name after the delay, so renaming a menu method also means
    // changing the strings in deathEnding and winEnding.
    menu->invokeMethod(how.menuMethod, how.menuDelay);
}

} // namespace iw
