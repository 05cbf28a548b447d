/*
 * Runs the menu scene from the button press shared through InputManager::clickedButton and from
 * the back key. start makes the home page current and puts its name on the stack; update then
 * looks for its own buttons, clears a press it handles and leaves the others for the screens they
 * belong to. backButtonPressed tests popups before pages and leaves the closing of a page to that
 * page's own script where it has one.
 */
#include "menus/MainMenuController.h"

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "game/TimerUtil.h"
#include "menus/BattleMenuScript.h"
#include "menus/HintPopupScript.h"
#include "menus/HomeMenuScript.h"
#include "menus/InfoPopupScript.h"
#include "menus/MenuSounds.h"
#include "menus/ProfilePopup.h"
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/prefs.h"
#include "services/RateUsUtil.h"

namespace iw {

namespace {
const char* const homePageName = "Home";
constexpr std::size_t maxStackedPages = 2;
} // namespace

void MainMenuController::Pages::visitFields(FieldVisitor& v) {
    v.field("BattleMenu", BattleMenu);
    v.field("HomeMenu", HomeMenu);
    v.field("ProfileMenu", ProfileMenu);
    v.field("LoadingMenu", LoadingMenu);
}

void MainMenuController::visitFields(FieldVisitor& v) {
    MenuController::visitFields(v);
    v.field("pages", pages);
    v.field("hintMessage", hintMessage);
    v.field("hintPopup", hintPopup);
    v.field("infoPopup", infoPopup);
    v.field("quitPopup", quitPopup);
}

void MainMenuController::awake() {
    PlayerModel::instance();
    MenuController::awake();
    // If the object has no AudioSource, this sets a null source and the menu runs silently.
    MenuSounds::setSource(getComponent<AudioSource>());
}

void MainMenuController::onEnable() {
    if (TimerUtil::paused()) TimerUtil::release();
}

void MainMenuController::start() {
    currentMenu = pages.HomeMenu;
    addPage(homePageName);
    RateUsUtil::showDialog();
}

void MainMenuController::update() {
    // A reference to the shared string, not a copy: clearing the press empties pressed as well, so
    // nothing may compare it after a branch has cleared it.
    const std::string& pressed = InputManager::clickedButton;
    if (pressed == backButton) {
        InputManager::clickedButton.clear();
        MenuSounds::play(MenuSounds::buttonClick);
        goBack();
    } else if (pressed == quitYesButton && shown(quitPopup)) {
        InputManager::clickedButton.clear();
        MenuSounds::play(MenuSounds::buttonClick2);
        Application::quit();
    } else if (pressed == quitNoButton && shown(quitPopup)) {
        InputManager::clickedButton.clear();
        MenuSounds::play(MenuSounds::buttonClick2);
        quitPopup->setActive(false);
    }
    backButtonHandler();
}

void MainMenuController::onDisable() {
    MenuController::onDisable();
    PlayerPrefs::save();
}

void MainMenuController::addPage(const std::string& pageName) {
    // A full stack has its top replaced, so the first name stays at the bottom: Home, A plus B
    // becomes Home, B.
    if (pageList.size() >= maxStackedPages) pageList.pop_back();
    pageList.push_back(pageName);
    currentMenuName = pageName;
}

void MainMenuController::goBack() {
    // With only one page there is nothing to go back to (the front end never stacks a second).
    if (pageList.size() < 2) return;
    if (GameObject* page = currentMenu.get()) page->setActive(false);
    // The size check above guarantees that a name is left for back() to read.
    pageList.pop_back();
    currentMenuName = pageList.back();
}

void MainMenuController::backButtonPressed() {
    // The tests run from front to back and each one that matches returns, so one press closes one
    // thing. The quit prompt lies over the home page, which is still shown, and so has to be
    // tested before it.
    if (shown(quitPopup)) {
        MenuSounds::play(MenuSounds::buttonClick2);
        quitPopup->setActive(false);
        return;
    }
    if (HintPopupScript* hint = hintPopup.get(); hint && hint->isShown()) return hint->hide();
    if (InfoPopupScript* info = infoPopup.get(); info && info->isShown()) return info->hide();
    if (shown(pages.ProfileMenu)) {
        if (ProfilePopup* profile = pages.ProfileMenu->getComponent<ProfilePopup>())
            return profile->onClose();
        return pages.ProfileMenu->setActive(false);
    }
    if (shown(pages.BattleMenu)) {
        if (BattleMenuScript* battle = pages.BattleMenu->getComponent<BattleMenuScript>())
            return battle->backToHome();
        return switchPage(pages.BattleMenu.get(), pages.HomeMenu.get());
    }
    if (shown(pages.HomeMenu)) {
        HomeMenuScript* home = pages.HomeMenu->getComponent<HomeMenuScript>();
        // An open market page or weapons slot uses up the press; the quit prompt needs another
        // one.
        if (home && home->closeOpenPanel()) return;
        if (GameObject* prompt = quitPopup.get()) {
            MenuSounds::play(MenuSounds::buttonClick2);
            prompt->setActive(true);
            return;
        }
    }
    // Reached when none of the tested pages is shown, or when the home page has no quit prompt to
    // open.
    MenuController::backButtonPressed();
}

void MainMenuController::showHint(const std::string& message, const Color& color) {
    if (TextColorChangeScript* hint = hintMessage.get()) hint->setHint(message, color);
}

void MainMenuController::switchPage(GameObject* from, GameObject* to) {
    if (from) from->setActive(false);
    if (to) to->setActive(true);
}

} // namespace iw
