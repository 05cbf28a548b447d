/*
 * Polls the name of the clicked button every frame, acts on the ones it knows and then refreshes
 * the readouts. Pages are switched by activating and deactivating their objects through show(),
 * which tolerates a missing page. Leaving or restarting goes through the scene loader, and a
 * battle is reset first. Game time is frozen by pausing and by the loading page, and released by
 * resuming or when the controller is enabled.
 */
#include "hud/GameMenuController.h"

#include "battle/BattleManager.h"
#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "game/GameManager.h"
#include "game/SceneLoaderScript.h"
#include "game/TimerUtil.h"
#include "hud/HudSounds.h"
#include "hud/NumberTextChangeScript.h"
#include "hud/PlayerUIMessageScript.h"
#include "platform/fields.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

void GameMenuController::Pages::visitFields(FieldVisitor& v) {
    v.field("gameUI", gameUI);
    v.field("loadingMenu", loadingMenu);
    v.field("pauseMenu", pauseMenu);
    v.field("deathMenu", deathMenu);
    v.field("winMenu", winMenu);
    v.field("gameFinishedMenu", gameFinishedMenu);
}

void GameMenuController::visitFields(FieldVisitor& v) {
    MenuController::visitFields(v);
    v.field("pages", pages);
    v.field("waypointer", waypointer);
    v.field("playerUIMessage", playerUIMessage);
    v.field("speedText", speedText);
    v.field("passedDistanceText", passedDistanceText);
    v.field("resetPositionButton", resetPositionButton);
}

void GameMenuController::awake() {
    MenuController::awake();
    // A missing part is only reported; the code that uses these parts checks for null and carries
    // on without them.
    const std::pair<const char*, bool> parts[] = {
        {"gameUI", bool(pages.gameUI)},
        {"loadingMenu", bool(pages.loadingMenu)},
        {"pauseMenu", bool(pages.pauseMenu)},
        {"deathMenu", bool(pages.deathMenu)},
        {"winMenu", bool(pages.winMenu)},
        {"gameFinishedMenu", bool(pages.gameFinishedMenu)},
        {"playerUIMessage", bool(playerUIMessage)},
    };
    for (const auto& [name, present] : parts)
        if (!present) Debug::log(std::string("GameMenuController: the scene has no ") + name);
}

void GameMenuController::onEnable() {
    // startLoading() freezes time before a scene change, so after a restart the new controller has
    // to let it run again.
    TimerUtil::release();
    startDistance = PlayerModel::instance().distance();
    const GameManager::GameType type = GameManager::instance().gameType;
    if (type == GameManager::GameType::BATTLE || type == GameManager::GameType::ONLINE_ARENA)
        show(resetPositionButton, false);
    // The reset button is only ever hidden here; in the other game types it keeps the state the
    // scene gave it.
    show(waypointer, true);
}

void GameMenuController::show(Ref<GameObject>& page, bool shown) {
    if (GameObject* p = page.get()) p->setActive(shown);
}

std::string GameMenuController::currentPage() const {
    // The end pages and the loading page lie over the HUD; the first shown in this order is in front.
    const std::pair<const char*, const Ref<GameObject>*> order[] = {
        {"loadingMenu", &pages.loadingMenu}, {"gameFinishedMenu", &pages.gameFinishedMenu},
        {"winMenu", &pages.winMenu},         {"deathMenu", &pages.deathMenu},
        {"pauseMenu", &pages.pauseMenu},     {"gameUI", &pages.gameUI},
    };
    // A page under an inactive parent does not count. If the loading page opens over the
    // game-finished page, both are active and the answer is "loadingMenu".
    for (const auto& [name, page] : order)
        if (GameObject* p = page->get(); p && p->activeInHierarchy()) return name;
    return "";
}

void GameMenuController::update() {
    const std::string button = InputManager::clickedButton;
    // An unknown name is left in place, because GameUIController reads the same field for the fire
    // and view buttons. A known one is cleared so that it does not act again in the next frame.
    if (!button.empty() && handleButton(button)) InputManager::clickedButton.clear();
    updateReadouts();
}

bool GameMenuController::handleButton(const std::string& button) {
    if (button == "PauseButton")
        pause();
    else if (button == "ResumeButton")
        resume();
    else if (button == "MenuButton")
        backToMenu();
    else if (button == "ResetPositionButton")
        resetPosition();
    else if (button == "RestartButton")
        restart();
    else
        return false;
    return true;
}

void GameMenuController::pause() {
    // An online game is never paused: the page opens, the world runs on.
    if (!GameManager::isOnline()) TimerUtil::pause();
    show(pages.gameUI, false);
    show(pages.pauseMenu, true);
    HudSounds::play(HudSounds::pauseSound);
}

// Time is released even in an online game, where pause() had not stopped it.
void GameMenuController::resume() {
    TimerUtil::release();
    show(pages.pauseMenu, false);
    show(pages.gameUI, true);
    HudSounds::play(HudSounds::pauseSound);
}

void GameMenuController::backToMenu() {
    // The loading page goes up before the scene load is requested, and it also freezes the game
    // meanwhile.
    startLoading();
    HudSounds::play(HudSounds::buttonClick2);
    if (GameManager::instance().gameType == GameManager::GameType::BATTLE) BattleManager::instance().reset();
    SceneLoaderScript::loadScene(menuScene);
}

void GameMenuController::resetPosition() {
    startLoading();
    PlayerModel& profile = PlayerModel::instance();
    // The zero position and identity rotation go into the profile before the restart, so the new
    // scene starts with them already stored.
    profile.setPosition(Vec3::zero);
    profile.setRotation(Rotations::identity());
    restart();
}

void GameMenuController::restart() {
    show(pages.pauseMenu, false);
    HudSounds::play(HudSounds::buttonClick2);
    // The battle state is reset before the scene restarts; other game types have none to reset
    // here.
    if (GameManager::instance().gameType == GameManager::GameType::BATTLE) BattleManager::instance().reset();
    SceneLoaderScript::restartScene();
}

void GameMenuController::startLoading() {
    TimerUtil::pause();
    show(pages.gameUI, false);
    show(pages.winMenu, false);
    show(pages.pauseMenu, false);
    show(pages.deathMenu, false);
    show(pages.loadingMenu, true);
}

// Unlike the pause page, this one does not stop game time.
void GameMenuController::openDeathMenu() {
    show(pages.gameUI, false);
    show(pages.deathMenu, true);
}

void GameMenuController::openWinMenu() {
    show(pages.gameUI, false);
    show(pages.winMenu, true);
}

void GameMenuController::openGameFinishedMenu() {
    show(pages.gameUI, false);
    // An online game runs on behind the pause page, so it can end while that page is open.
    show(pages.pauseMenu, false);
    show(pages.gameFinishedMenu, true);
}

void GameMenuController::showHint(const std::string& text) { showHint(text, hintSeconds); }

void GameMenuController::showHint(const std::string& text, float seconds) {
    if (PlayerUIMessageScript* message = playerUIMessage.get()) message->show(text, hintColor, seconds);
}

void GameMenuController::updateReadouts() {
    const WaterVehicleScript* vehicle = GameManager::instance().currentVehicleScript.get();
    // Without a vehicle both readouts keep their last values.
    if (!vehicle) return;
    const float v = vehicle->speed() * speedFactor;
    // The dead zone compares the magnitude but the sign is kept: a speed of 0.6 becomes 2 and
    // shows 0, while -3 becomes -10 and is shown as such.
    if (NumberTextChangeScript* speed = speedText.get()) speed->set(std::abs(v) > speedDeadZone ? v : 0.0f);
    if (NumberTextChangeScript* distance = passedDistanceText.get())
        distance->set(PlayerModel::instance().distance() - startDistance);
}

} // namespace iw
