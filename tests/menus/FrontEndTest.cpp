// The front end on the game's own "menu" scene: presses are given to the screens by control name
// (the input pass is locked so that a press stays until a screen takes it).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "controls/InputManager.h"
#include "controls/register_controls_types.h"
#include "data/PlayerModel.h"
#include "data/Vehicles.h"
#include "engine/World.h"
#include "game/GameManager.h"
#include "game/TimerUtil.h"
#include "game/register_game_types.h"
#include "hud/TextColorChangeScript.h"
#include "hud/register_hud_types.h"
#include "menus/BattleMenuScript.h"
#include "menus/HintPopupScript.h"
#include "menus/HomeMenuScript.h"
#include "menus/InfoPopupScript.h"
#include "menus/MainMenuController.h"
#include "menus/MarketPageScript.h"
#include "menus/MarketScript.h"
#include "menus/MenuSounds.h"
#include "menus/ProfilePopup.h"
#include "menus/ProfileSettingsScript.h"
#include "menus/RotateScript.h"
#include "menus/ScrollDragScript.h"
#include "menus/WeaponContainerScript.h"
#include "menus/WeaponPageContainerScript.h"
#include "menus/register_menus_types.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "services/RateUsUtil.h"
#include "support/GameTestWorld.h"

namespace iw {
namespace {

using Difficulty = GameManager::Difficulty;

// Fixture that loads the menu scene and drives it frame by frame. A test first sets the coins,
// vehicle or world it needs, then calls open(), which loads the scene, locks the input pass and
// fills the two page pointers. After that press() and backKey() give one input each and run the
// frames that handle it, and the test reads the pages, the profile and the game state. Profile,
// game manager and input name are shared by the whole process, so SetUp() puts back the values
// that the tests count on.
class FrontEnd : public ::testing::Test {
protected:
    FrontEnd() : w({}) {}
    void SetUp() override {
        // The types are registered before open() loads the scene that uses them.
        registerPhysicsTypes();
        registerGameTypes();
        registerControlsTypes();
        registerHudTypes();
        registerMenusTypes();
        Application::resetQuitRequest();
        // The profile and the game state live for the whole process and cache what they read.
        PlayerModel::instance().setCoins(50000);
        PlayerModel::instance().setFlagIndex(ProfilePopup::defaultFlagIndex);
        GameManager::instance().setCurrentVehicle(0);
    }
    /// Loads the menu scene with the profile as the test left it.
    bool open() {
        SceneManager::loadScene("menu");
        // loadScene does not switch at once; the new scene becomes active while frames run. The
        // limit is real time, so a scene that never loads fails the test after 10 s instead of
        // hanging it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (SceneManager::activeSceneName() != "menu") {
            if (std::chrono::steady_clock::now() > limit) return false;
            w.frame();
            // The short sleep keeps the loop from spinning at full speed through frames while the
            // load is under way.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Two more frames let the new scene's components start before their pages are looked up.
        w.frame(2);
        lock();
        // Both pointers lead into the loaded scene, so they must not be used once another scene
        // has replaced it.
        menu = MainMenuController::instance();
        home = menu->pages.HomeMenu->getComponent<HomeMenuScript>();
        return true;
    }
    // Runs frames until the named scene is active, or gives up after 10 s of real time. It returns
    // at once if the scene is active already.
    bool runUntilScene(const std::string& scene) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (SceneManager::activeSceneName() != scene) {
            if (std::chrono::steady_clock::now() > limit) return false;
            w.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Has to be called again after the profile editor was closed, because closing it unlocks the
    // input.
    static void lock() {
        if (InputManager* input = InputManager::instance.get()) input->isLocked = true;
    }
    /// A press on the named control, taken by whichever screen acts on it in the next frame.
    void press(const std::string& name, int frames = 1) {
        // The name is put where the screens look for it. The screen that acts on it empties it, so
        // a name still there after the frames means that no screen knew the control.
        InputManager::clickedButton = name;
        w.frame(frames);
        EXPECT_EQ(InputManager::clickedButton, "") << name << " was not taken";
        // A press that was not taken is removed, so that it cannot act during a later step of the
        // test.
        InputManager::clickedButton.clear();
    }
    void backKey() {
        Input::setKey("escape", true);
        w.frame();
        // The key is released and a new input frame begun, so that the next call counts as a new
        // press and not as a key still held.
        Input::setKey("escape", false);
        Input::beginFrame();
    }
    std::string hint() const {
        TextColorChangeScript* line = menu->hintMessage.get();
        return line ? line->hintText : "";
    }
    // False for an empty reference, and also for an object that is active itself but lies under a
    // hidden parent.
    static bool shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
    static std::string text(const char* path) {
        GameObject* o = GameObject::find(path);
        Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }

    test::GameTestWorld w;
    // Null until open() has succeeded, which is why the tests assert its result first.
    MainMenuController* menu = nullptr;
    HomeMenuScript* home = nullptr;
};

TEST_F(FrontEnd, OpensOnTheHomePageWithARunningClockAndOneRatingPrompt) {
    // The clock is stopped beforehand, so that finding it running shows the menu's own doing.
    TimerUtil::pause();
    // The counter runs on through the whole process, so only its increase is checked.
    const int prompts = RateUsUtil::requests();
    ASSERT_TRUE(open());
    EXPECT_FALSE(TimerUtil::paused());
    EXPECT_EQ(RateUsUtil::requests(), prompts + 1);
    EXPECT_EQ(menu->pageList, std::vector<std::string>{"Home"});
    EXPECT_EQ(menu->currentMenu.get(), menu->pages.HomeMenu.get());
    EXPECT_TRUE(shown(menu->pages.HomeMenu));
    EXPECT_FALSE(shown(menu->pages.BattleMenu));
    EXPECT_EQ(home->vehicleCount, 8);
    EXPECT_EQ(home->shipName->text, "CRUISER");
    // 50000 coins are shortened to 50 with the unit K$.
    EXPECT_EQ(home->menuParams.coinsCountText->value, 50);
    EXPECT_EQ(home->menuParams.coinsCountText->unitText, "K$");
}

TEST_F(FrontEnd, PageStackHoldsAtMostTwoNamesAndGoesBackOnlyWithTwo) {
    ASSERT_TRUE(open());
    // With one name on the stack, going back changes nothing.
    menu->goBack();
    EXPECT_EQ(menu->pageList, std::vector<std::string>{"Home"});
    menu->addPage("Battle");
    menu->addPage("Profile");
    // The third name replaces the second; "Home" stays at the bottom, so one step back leads
    // there.
    EXPECT_EQ(menu->pageList, (std::vector<std::string>{"Home", "Profile"}));
    menu->goBack();
    EXPECT_EQ(menu->currentMenuName, "Home");
}

TEST_F(FrontEnd, ArrowsWrapAroundTheShowroomAndThePanelsFollowTheVehicle) {
    ASSERT_TRUE(open());
    press("HomeMenu_RightArrowButton");
    // The right arrow lowers the index: from 0 it wraps to 7, the last of the eight vehicles. The
    // left arrow raises it and wraps from 7 to 0.
    EXPECT_EQ(GameManager::instance().currentVehicle(), 7);
    EXPECT_EQ(PlayerModel::instance().selectedVehicleId(), 7);
    EXPECT_EQ(MenuSounds::lastPlayed(), MenuSounds::buttonClick3);
    // An arrow while the row still moves changes nothing.
    press("HomeMenu_LeftArrowButton");
    EXPECT_EQ(GameManager::instance().currentVehicle(), 7);
    // The row needs time to come to rest before it accepts the next arrow.
    w.seconds(3);
    EXPECT_FALSE(home->isLerp);
    press("HomeMenu_LeftArrowButton");
    EXPECT_EQ(GameManager::instance().currentVehicle(), 0);
    w.seconds(3);
    press("HomeMenu_LeftArrowButton");
    EXPECT_EQ(home->shipName->text, "DESTROYER");
    // The weapons shop shows the Destroyer's gun pack price; the market its engine.
    EXPECT_EQ(home->weapons->weapons[0]->buyPriceText->text, "5$");
    EXPECT_EQ(home->market->currentVehicle, Vehicles::instance().getByIndex(1));
    w.seconds(3);
    press("HomeMenu_LeftArrowButton");
    EXPECT_EQ(home->shipName->text, "HELICOPTER CARRIER");
    // The carrier is not owned yet, so the buy button takes the place of the battle button.
    EXPECT_TRUE(shown(home->buyButton));
    EXPECT_FALSE(shown(home->battleButton));
    // The text carries colour markup. It is stripped to compare the words and searched separately
    // for the colour, which is green because the coins equal the price exactly.
    EXPECT_EQ(stripColorMarkup(home->priceText->text), "PRICE 50000$");
    EXPECT_NE(home->priceText->text.find("<Color=Green>"), std::string::npos) << "50 000 coins pay for it";
}

TEST_F(FrontEnd, BuyingNeedsTheCoinsAndSaysSo) {
    // One coin less than the carrier's price of 50000. Vehicle 2 is selected before the scene
    // loads, so the home page opens on it.
    PlayerModel::instance().setCoins(49999);
    GameManager::instance().setCurrentVehicle(2);
    ASSERT_TRUE(open());
    press("HomeMenu_BuyButton");
    EXPECT_EQ(hint(), HomeMenuScript::noMoneyHint);
    EXPECT_EQ(menu->hintMessage->textColor, MainMenuController::red);
    EXPECT_EQ(MenuSounds::lastPlayed(), MenuSounds::buttonClickFail);
    EXPECT_FALSE(Vehicles::instance().getByIndex(2)->isBought());
    EXPECT_NE(home->priceText->text.find("<Color=Red>"), std::string::npos);
    // One coin more than the price, so that exactly 1 is left after the purchase.
    PlayerModel::instance().setCoins(50001);
    w.seconds(3); // the hint fades, so the next one is written
    press("HomeMenu_BuyButton");
    EXPECT_TRUE(Vehicles::instance().getByIndex(2)->isBought());
    EXPECT_EQ(PlayerModel::instance().coins(), 1);
    EXPECT_EQ(hint(), HomeMenuScript::purchaseHint);
    EXPECT_TRUE(shown(home->battleButton));
    EXPECT_FALSE(shown(home->buyButton));
}

TEST_F(FrontEnd, MarketPagesToggleAndAFullParameterSaysSo) {
    ASSERT_TRUE(open());
    MarketScript* market = home->market.get();
    // Pressing the same parameter again closes its page; pressing another one closes the first and
    // opens its own.
    press("SelectParamArmory");
    EXPECT_TRUE(market->parameters[1]->enabled);
    press("SelectParamArmory");
    EXPECT_FALSE(market->parameters[1]->enabled);
    press("SelectParamArmory");
    press("SelectParamEngine");
    EXPECT_FALSE(market->parameters[1]->enabled);
    EXPECT_TRUE(market->parameters[0]->enabled);
    EXPECT_EQ(market->parameters[0]->updatePriceText->unitText, "K$");
    // Level and value are set to zero so that the price is a known 1000, whatever earlier tests
    // did to this vehicle.
    market->currentVehicle->engine.setLevel(0);
    market->currentVehicle->engine.setValue(0);
    const int coins = PlayerModel::instance().coins();
    press("ParamUpdateButton");
    EXPECT_EQ(PlayerModel::instance().coins(), coins - 1000);
    EXPECT_EQ(market->currentVehicle->engine.level(), 1);
    EXPECT_EQ(MenuSounds::lastPlayed(), MenuSounds::buttonClick);
    // 100 is the full value. The press is still taken, but answered with a hint and the fail
    // sound.
    market->currentVehicle->engine.setValue(100);
    press("ParamUpdateButton");
    EXPECT_EQ(hint(), MarketScript::fullHint);
    EXPECT_EQ(MenuSounds::lastPlayed(), MenuSounds::buttonClickFail);
    // A home-screen button closes the open page.
    press("HomeMenu_SideButton");
    EXPECT_FALSE(market->parameters[0]->enabled);
}

TEST_F(FrontEnd, WeaponsShopEnablesAndBuysForTheSelectedSlot) {
    // One coin short of the 5000 that the rocket costs to enable.
    PlayerModel::instance().setCoins(4999);
    ASSERT_TRUE(open());
    WeaponPageContainerScript* shop = home->weapons.get();
    press("SelectWeaponRocket");
    EXPECT_TRUE(shop->weapons[1]->enabled);
    press("EnableWeaponButton");
    EXPECT_EQ(hint(), HomeMenuScript::noMoneyHint);
    EXPECT_FALSE(Vehicles::instance().getByIndex(0)->rocket.enabled());
    PlayerModel::instance().setCoins(5000);
    press("EnableWeaponButton");
    EXPECT_TRUE(Vehicles::instance().getByIndex(0)->rocket.enabled());
    EXPECT_EQ(PlayerModel::instance().coins(), 0);
    // Enabling the weapon also brings a first stock of 10.
    EXPECT_EQ(shop->weapons[1]->countText->currentValue, 10);
    EXPECT_TRUE(shown(shop->weapons[1]->enabledContainer));
    PlayerModel::instance().setCoins(50);
    press("SelectWeaponTorpedo");
    EXPECT_FALSE(shop->weapons[1]->enabled);
    Vehicle::Weapon& torpedo = Vehicles::instance().getByIndex(0)->torpedo;
    // Enabled directly in the data, so that the slot sells ammunition. The 50 coins then pay for
    // exactly one pack of 10.
    torpedo.setEnabled(true);
    const int stock = torpedo.count();
    press("BuyWeaponButton");
    EXPECT_EQ(torpedo.count(), stock + 10);
    EXPECT_EQ(PlayerModel::instance().coins(), 0);
    // A second press on the open slot closes it.
    press("SelectWeaponTorpedo");
    EXPECT_FALSE(shop->weapons[3]->enabled);
}

TEST_F(FrontEnd, BattleSetupStoresChoicesAndAwards) {
    ASSERT_TRUE(open());
    press("HomeMenu_BattleButton");
    w.frame(); // the page sets itself up before its first frame
    ASSERT_TRUE(shown(menu->pages.BattleMenu));
    EXPECT_FALSE(shown(menu->pages.HomeMenu));
    GameManager& game = GameManager::instance();
    // The awards for the settings the page starts with, before anything is chosen.
    EXPECT_EQ(game.battleCoinAward, 3250);
    EXPECT_EQ(game.battleRankAward, 16);
    struct Case {
        const char* difficulty;
        const char* enemies;
        const char* friends;
        int coins, rank;
    };
    // The number in an enemy button's name is an index that starts at one enemy, so EnemyCount_7
    // means eight. A friend button's number is the count itself. The last two rows differ only in
    // friends: seven of them bring the award down from 1050 coins to 500.
    for (const Case& c :
         {Case{"BattleMenu_HardButton", "BattleMenu_EnemyCount_7", "BattleMenu_FriendCount_0", 14700, 74},
          Case{"BattleMenu_EasyButton", "BattleMenu_EnemyCount_0", "BattleMenu_FriendCount_7", 500, 2},
          Case{"BattleMenu_EasyButton", "BattleMenu_EnemyCount_0", "BattleMenu_FriendCount_0", 1050, 5}}) {
        SCOPED_TRACE(c.coins);
        press(c.difficulty);
        press(c.enemies);
        press(c.friends);
        EXPECT_EQ(game.battleCoinAward, c.coins);
        EXPECT_EQ(game.battleRankAward, c.rank);
    }
    press("BattleMenu_World_Reef-Battle");
    EXPECT_EQ(game.worldName(), "Reef-Battle");
    // These settings are left from the last row of the table; choosing a world does not change
    // them.
    EXPECT_EQ(game.enemyCount(), 1);
    EXPECT_EQ(game.friendCount(), 0);
    EXPECT_EQ(game.difficulty(), Difficulty::EASY);
    BattleMenuScript* battle = menu->pages.BattleMenu->getComponent<BattleMenuScript>();
    // Choosing a world moves the selection mark, so the default world's icon must be off.
    EXPECT_TRUE(shown(battle->worldSelectedIcons["Reef-Battle"]));
    EXPECT_FALSE(shown(battle->worldSelectedIcons["Ocean-Battle"]));
    EXPECT_EQ(battle->enemiesSelectedIcons[0]->color, battle->enemyColor);
    EXPECT_EQ(battle->friendsSelectedIcons[0]->color, battle->friendColor);
    press("BattleMenu_BackButton");
    EXPECT_TRUE(shown(menu->pages.HomeMenu));
}

TEST_F(FrontEnd, StartsShowTheLoadingPageAndLoadTheirScene) {
    ASSERT_TRUE(open());
    press("HomeMenu_BattleButton");
    w.frame();
    press("BattleMenu_World_Reef-Battle");
    // Taken before the start, while the menu scene still exists.
    Ref<GameObject> loading = menu->pages.LoadingMenu;
    InputManager::clickedButton = "BattleMenu_PlayButton";
    w.frame();
    // The loading page shows until the battle world replaces the menu.
    EXPECT_TRUE(!loading || loading->activeInHierarchy());
    EXPECT_TRUE(runUntilScene("Reef-Battle"));
    EXPECT_EQ(GameManager::instance().gameType, GameManager::GameType::BATTLE);
    // The world and vehicle names are part of the event names, so these counts also show which
    // battle was started.
    EXPECT_EQ(test::GameTestWorld::events("battle_world_Reef-Battle"), 1);
    EXPECT_EQ(test::GameTestWorld::events("battle_start_Cruiser"), 1);
    EXPECT_EQ(test::GameTestWorld::events("page view: Reef-Battle"), 1);
}

TEST_F(FrontEnd, FreeRoamingStartsFromTheHomeScreen) {
    ASSERT_TRUE(open());
    Ref<GameObject> loading = menu->pages.LoadingMenu;
    // The name is set directly, because the loading page has to be looked at right after the frame
    // that handles the press.
    InputManager::clickedButton = "HomeMenu_PlayButton";
    w.frame();
    EXPECT_TRUE(!loading || loading->activeInHierarchy());
    EXPECT_TRUE(runUntilScene("ocean"));
    EXPECT_EQ(GameManager::instance().gameType, GameManager::GameType::FREE);
    EXPECT_EQ(test::GameTestWorld::events("page view: ocean"), 1);
}

TEST_F(FrontEnd, AStoredWorldThatIsGoneFallsBackToTheDefault) {
    // Set before the scene loads, as if an earlier session had stored a world that no longer
    // exists.
    GameManager::instance().setWorldName("Sunken-World");
    ASSERT_TRUE(open());
    // Capture begins after the menu has opened, so the message must come from opening the battle
    // page.
    test::LogCapture log;
    press("HomeMenu_BattleButton");
    w.frame();
    EXPECT_EQ(GameManager::instance().worldName(), GameManager::defaultWorldName);
    EXPECT_TRUE(log.contains("no world 'Sunken-World'"));
}

// One key works through the layers from front to back: the profile editor, the battle page, an
// open market page, and with nothing left to close, the quit question.
TEST_F(FrontEnd, BackKeyClosesWhatIsInFrontThenAsksToQuit) {
    ASSERT_TRUE(open());
    press("HomeMenu_ProfileMenu");
    ASSERT_TRUE(shown(menu->pages.ProfileMenu));
    backKey();
    EXPECT_FALSE(shown(menu->pages.ProfileMenu));
    // Closing the editor unlocked the input, and the next press needs it locked.
    lock();
    press("HomeMenu_BattleButton");
    backKey();
    EXPECT_TRUE(shown(menu->pages.HomeMenu));
    EXPECT_FALSE(shown(menu->pages.BattleMenu));
    press("SelectParamEngine");
    backKey();
    EXPECT_FALSE(home->market->parameters[0]->enabled);
    EXPECT_FALSE(shown(menu->quitPopup));
    backKey();
    EXPECT_TRUE(shown(menu->quitPopup));
    // With the question open, the same key takes it away again, so it has to be called up once
    // more before it can be answered with yes.
    backKey();
    EXPECT_FALSE(shown(menu->quitPopup));
    backKey();
    press(MainMenuController::quitYesButton);
    EXPECT_TRUE(Application::isQuitRequested());
    // The request is kept for the whole process and would otherwise still stand after this test.
    Application::resetQuitRequest();
}

TEST_F(FrontEnd, HintPopupClosesOnlyWhenTappedAndOnlineSaysItIsNotReady) {
    ASSERT_TRUE(open());
    press("HomeMenu_MoneyHint");
    HintPopupScript* popup = home->hintPopupScript.get();
    ASSERT_TRUE(popup->isShown());
    EXPECT_EQ(popup->textMesh->text, "YOUR MONEY");
    // Set directly instead of through press(), which would fail if no screen took this made-up
    // name.
    InputManager::clickedButton = "Elsewhere";
    w.frame();
    EXPECT_TRUE(popup->isShown());
    press("HintPopup");
    EXPECT_FALSE(popup->isShown());

    // Replaces the connection check, so that the result does not depend on the machine's network.
    // Setting it back to null ends the replacement; it is static and would otherwise last into
    // later tests.
    HomeMenuScript::internetReachable = [] { return false; };
    press("HomeMenu_OnlineButton");
    EXPECT_EQ(popup->textMesh->text, HomeMenuScript::noInternetText);
    press("HintPopup");
    HomeMenuScript::internetReachable = nullptr;
    press("HomeMenu_OnlineButton");
    EXPECT_TRUE(home->infoPopupScript->isShown());
    EXPECT_EQ(home->infoPopupScript->titleText->text, HomeMenuScript::onlineTitle);
    // The online button opens a message and must not leave the menu.
    EXPECT_EQ(SceneManager::activeSceneName(), "menu");
    press(InfoPopupScript::okButton);
    EXPECT_FALSE(home->infoPopupScript->isShown());
}

TEST_F(FrontEnd, ProfileEditorKeepsNicknamesWithinTheRulesAndTheCardFollowsTheFlag) {
    ASSERT_TRUE(open());
    press("HomeMenu_ProfileMenu");
    ProfilePopup* profile = menu->pages.ProfileMenu->getComponent<ProfilePopup>();
    ASSERT_TRUE(profile);
    // open() had already locked the input, so this shows that the editor keeps the lock. Closing
    // it, checked further down, releases it.
    EXPECT_TRUE(InputManager::instance->isLocked);
    const std::vector<GameObject*> flags = profile->flagButtons();
    ASSERT_EQ(flags.size(), 185u);
    EXPECT_EQ(flags[50]->name(), std::string(ProfilePopup::flagButtonPrefix) + "Earth");
    // SetUp() stored the default flag, and the strip opens scrolled to it: index 50, "Earth".
    EXPECT_NEAR(profile->scrollView->horizontalNormalizedPosition(), 50 * ProfilePopup::scrollPerFlag, 1e-6);

    InputField* field = profile->nickInputField.get();
    field->activateInputField();
    field->setText("   ");
    // Ending the edit is what cleans and stores the name. The result is also written back into the
    // field, so the player sees what was kept.
    field->deactivateInputField();
    EXPECT_EQ(PlayerModel::instance().nickName(), "Capitain");
    EXPECT_EQ(field->text(), "Capitain");
    field->activateInputField();
    field->setText("  Sea\tWolf  ");
    field->deactivateInputField();
    // The tab is removed and not turned into a space, so the two words join.
    EXPECT_EQ(PlayerModel::instance().nickName(), "SeaWolf");

    ProfileSettingsScript* card = ProfileSettingsScript::instance();
    ASSERT_TRUE(card);
    profile->flagOnClick("Earth", flags[50]);
    EXPECT_EQ(PlayerModel::instance().flagIndex(), 50);
    EXPECT_EQ(PlayerModel::instance().flag(), "Earth");
    profile->flagOnClick("Edsarta", flags[52]);
    EXPECT_EQ(PlayerModel::instance().flagIndex(), 52);
    EXPECT_EQ(PlayerModel::instance().flag(), "Edsarta");
    // The card is a separate component from the editor, yet it must show the new flag and name
    // while the editor is still open.
    EXPECT_EQ(card->flag->sprite, PlayerModel::instance().flagSprite());
    EXPECT_EQ(card->nickName->text, "SeaWolf");
    EXPECT_EQ(profile->selectedCountryName->text, "Edsarta");
    profile->onClose();
    EXPECT_FALSE(InputManager::instance->isLocked);
    lock();
    press("HomeMenu_ProfileMenu");
    // Reopening scrolls to the flag chosen last, index 52, and no longer to the default.
    EXPECT_NEAR(profile->scrollView->horizontalNormalizedPosition(), 52 * ProfilePopup::scrollPerFlag, 1e-6);
}

TEST_F(FrontEnd, AStoredFlagIndexOutsideTheListIsTheDefault) {
    // The list has 185 flags, so 400 lies outside it. The bad index is replaced in the profile
    // itself, not just for display.
    PlayerModel::instance().setFlagIndex(400);
    ASSERT_TRUE(open());
    test::LogCapture log;
    press("HomeMenu_ProfileMenu");
    EXPECT_EQ(PlayerModel::instance().flagIndex(), ProfilePopup::defaultFlagIndex);
    EXPECT_TRUE(log.contains("flag index 400"));
}

TEST_F(FrontEnd, FlagStripGlidesAfterADragAndStopsAtTheEnd) {
    ASSERT_TRUE(open());
    press("HomeMenu_ProfileMenu");
    ProfilePopup* profile = menu->pages.ProfileMenu->getComponent<ProfilePopup>();
    ScrollDragScript* strip = profile->scrollView->gameObject()->getComponent<ScrollDragScript>();
    const float start = profile->scrollView->horizontalNormalizedPosition();
    // The finger goes left in five steps of 0.03, from 0.5 to 0.35, one step per frame. That moves
    // the strip forward, so its position grows while the velocity is negative.
    strip->beginDrag(0.5f);
    for (int i = 1; i <= 5; ++i) {
        strip->dragTo(0.5f - 0.03f * i);
        w.frame();
    }
    strip->endDrag();
    const float released = profile->scrollView->horizontalNormalizedPosition();
    EXPECT_GT(released, start);
    EXPECT_LT(strip->velocity(), 0);
    w.seconds(0.5);
    EXPECT_GT(profile->scrollView->horizontalNormalizedPosition(), released)
        << "no glide after the finger lifted";
    w.seconds(10);
    // Compared with exact zero: the glide has to end, not just become very slow.
    EXPECT_EQ(strip->velocity(), 0);
    // Only the flags inside the view are shown.
    int visible = 0;
    for (GameObject* flag : profile->flagButtons())
        visible += flag->activeSelf() ? 1 : 0;
    // Of the 185 flags only the few in view are active, five to eight depending on where the strip
    // came to rest.
    EXPECT_GE(visible, 5);
    EXPECT_LE(visible, 8);
}

TEST_F(FrontEnd, ShowroomTurnsByDragButNotByTapsAndGoesToThePresetViews) {
    ASSERT_TRUE(open());
    RotateScript* rotator = home->rotateScript.get();
    ASSERT_TRUE(rotator);
    // Lets the showroom settle, so that the rotation stored next is a resting position to measure
    // from.
    w.seconds(3);
    const Quaternion side = rotator->transform()->localRotation();
    // Gives the frame a single touch and runs that frame, so the number of calls also sets how
    // long the gesture lasts.
    auto finger = [&](Touch::Phase phase, float x) {
        Touch t;
        t.position = Vector2(x, 300);
        t.phase = phase;
        Input::setFrameTouches({t});
        w.frame();
    };
    // A quick swipe shorter than a tap's time turns nothing.
    finger(Touch::Phase::Began, 600);
    finger(Touch::Phase::Moved, 640);
    finger(Touch::Phase::Moved, 680);
    finger(Touch::Phase::Ended, 700);
    Input::setFrameTouches({});
    w.frame();
    EXPECT_LT(Rotations::angle(rotator->transform()->localRotation(), side), 0.5f);
    EXPECT_EQ(rotator->state, RotateScript::State::Side);
    // A drag turns the model, and it keeps turning for a while after the finger lifts.
    finger(Touch::Phase::Began, 600);
    // Twenty frames of 20 pixels each, from 600 to 1000, last long enough to count as a drag.
    for (int i = 1; i <= 20; ++i)
        finger(Touch::Phase::Moved, 600.0f + 20.0f * i);
    EXPECT_EQ(rotator->state, RotateScript::State::Rotate);
    const float turned = Rotations::angle(rotator->transform()->localRotation(), side);
    EXPECT_GT(turned, 5.0f);
    // The touch simply disappears, without an Ended phase; the model must still turn on beyond the
    // angle it had reached.
    Input::setFrameTouches({});
    w.frame(10);
    EXPECT_GT(Rotations::angle(rotator->transform()->localRotation(), side), turned);
    press("HomeMenu_FrontButton");
    w.seconds(4);
    // The preset is reached by a movement, so the test waits 4 s and accepts a difference below
    // one degree.
    EXPECT_LT(Rotations::angle(rotator->transform()->localRotation(),
                               Rotations::euler(rotator->rotations.frontHorizontal)),
              1.0f);
}

/// The touchable controls shown now: their rectangles on the UI plane (screen-height units).
struct Control {
    std::string name;
    GameObject* object;
    float x0, y0, x1, y1;
};
// Collects the active objects on the UI layer that have an enabled box collider, since the
// collider is the area a finger can hit. Pictures and texts without one are left out.
std::vector<Control> shownControls() {
    std::vector<Control> out;
    const int ui = LayerMask::nameToLayer("UI");
    for (GameObject* g : World::current()->allObjects()) {
        if (!g->activeInHierarchy() || g->layer() != ui) continue;
        BoxCollider* box = g->getComponent<BoxCollider>();
        if (!box || !box->enabled()) continue;
        const Vector3 c = g->transform()->position(), s = g->transform()->lossyScale();
        // A mirrored object has a negative scale. Without abs its left and right edges would
        // change places and the comparisons would go wrong.
        const float hx = 0.5f * box->size().x * std::abs(s.x), hy = 0.5f * box->size().y * std::abs(s.y);
        out.push_back({g->name(), g, c.x - hx, c.y - hy, c.x + hx, c.y + hy});
    }
    return out;
}

void expectOnScreenAndApart(const std::string& what) {
    SCOPED_TRACE(what);
    // The screen is 1 unit high and centred on zero. At 1280 x 720 half the width is 0.5 * 1280 /
    // 720, about 0.889; at 1024 x 768 it is about 0.667.
    const float halfWidth = 0.5f * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    constexpr float eps = 1e-4f;
    const std::vector<Control> controls = shownControls();
    // Keeps the check from passing on a page where hardly any controls were found.
    EXPECT_GE(controls.size(), 5u);
    for (const Control& c : controls) {
        EXPECT_GE(c.x0, -halfWidth - eps) << c.name << " leaves the screen on the left";
        EXPECT_LE(c.x1, halfWidth + eps) << c.name << " leaves the screen on the right";
        EXPECT_GE(c.y0, -0.5f - eps) << c.name << " leaves the screen at the bottom";
        EXPECT_LE(c.y1, 0.5f + eps) << c.name << " leaves the screen at the top";
    }
    // The inner loop starts behind the outer one, so each pair is compared once and no control
    // with itself.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Control &a = controls[i], &b = controls[j];
            // A strip holds its items; a full-screen popup covers what is behind it on purpose.
            if (a.object->transform()->isChildOf(b.object->transform()) ||
                b.object->transform()->isChildOf(a.object->transform()))
                continue;
            // Two rectangles overlap if their ranges do so on both axes. With the tolerance, edges
            // that merely touch do not count: a right edge at 0.2 and a left edge at 0.19995 are
            // still apart.
            const bool overlap =
                a.x0 < b.x1 - eps && b.x0 < a.x1 - eps && a.y0 < b.y1 - eps && b.y0 < a.y1 - eps;
            EXPECT_FALSE(overlap) << a.name << " and " << b.name << " overlap";
        }
}

TEST_F(FrontEnd, EveryPageKeepsItsControlsOnScreenAndApartOnPhoneShapes) {
    ASSERT_TRUE(open());
    // The shapes are 16:9, 20:9 and 4:3, so the layout is tried on a wide and on a narrow screen.
    for (auto [width, height] : {std::pair{1280, 720}, {2400, 1080}, {1024, 768}}) {
        const std::string size = std::to_string(width) + " x " + std::to_string(height);
        Screen::setSize(width, height);
        // The layout gets two frames to follow the new size before it is measured.
        w.frame(2);
        expectOnScreenAndApart(size + " home");
        // Both side panels are opened together, which is when the home screen is most crowded.
        press("SelectParamEngine");
        press("SelectWeaponGun");
        w.frame();
        expectOnScreenAndApart(size + " home with the market page and a weapon slot open");
        press("HomeMenu_BattleButton");
        w.frame(2);
        expectOnScreenAndApart(size + " battle setup");
        press("BattleMenu_BackButton");
        press("HomeMenu_ProfileMenu");
        w.frame(2);
        // The home screen is behind the popup; only the popup's controls count.
        MainMenuController::switchPage(menu->pages.HomeMenu.get(), nullptr);
        w.frame();
        expectOnScreenAndApart(size + " profile editor");
        // Puts the menu back for the next size: the editor closes, the hidden home page is shown
        // again, and the input is locked because closing released it.
        menu->pages.ProfileMenu->getComponent<ProfilePopup>()->onClose();
        MainMenuController::switchPage(nullptr, menu->pages.HomeMenu.get());
        lock();
        w.frame();
    }
    // Restores the size, which would otherwise stay at 1024 x 768, the last shape tried.
    Screen::setSize(1280, 720);
}

} // namespace
} // namespace iw
