/*
 * Runs the home screen: it shows the player's totals, lets the player page through vehicles, buys
 * them and starts games. The vehicles are children of one container, and choosing another slides
 * that container by one step per vehicle. An arrow click changes the stored selection and the
 * destination at once, and the fixed update then moves the container there. Clicks arrive as names
 * in a shared variable that is cleared when handled. Whatever changes the selection or the
 * ownership must refresh the vehicle's parameters afterwards, as the buttons depend on them.
 */
#include "menus/HomeMenuScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "data/Registry.h"
#include "data/Vehicles.h"
#include "game/SceneLoaderScript.h"
#include "game/TimerUtil.h"
#include "menus/HintPopupScript.h"
#include "menus/InfoPopupScript.h"
#include "menus/MainMenuController.h"
#include "menus/MarketScript.h"
#include "menus/MenuSounds.h"
#include "menus/RotateScript.h"
#include "menus/WeaponPageContainerScript.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/time.h"

namespace iw {

namespace {

constexpr int million = 1000000;
constexpr int thousand = 1000;
// Amounts below this are shown in full, so 9,999 stays 9,999 while 10,000 becomes 10 K$.
constexpr int plainCoinsBelow = 10000;
constexpr float plainDistanceBelow = 10000.0f;
/// The scroll movement snaps when closer than this share of a step.
constexpr float snapShare = 1.0f / 50.0f;
const char* const musicObjectName = "Music";

struct Hint {
    const char* button;
    const char* text;
};
constexpr Hint hints[] = {
    {"HomeMenu_MoneyHint", "YOUR MONEY"},
    {"HomeMenu_PassedDistanceHint", "PASSED DISTANCE"},
    {"HomeMenu_RankHint", "YOUR RANK"},
    {"HomeMenu_DestroyedShipsHint", "DESTROYED SHIPS"},
    {"HomeMenu_DestroyedFortsHint", "DESTROYED FORTS"},
};

// Under the default rounding mode a half goes to the even neighbour: 10.5 gives 10 and 11.5 gives
// 12.
int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

void show(const Ref<GameObject>& object, bool visible) {
    if (GameObject* o = object.get()) o->setActive(visible);
}

void showAmount(NumberTextChangeScript* widget, const HomeMenuScript::Amount& amount) {
    if (!widget) return;
    widget->unitText = amount.unit;
    widget->set(amount.value);
}

void pauseMenuMusic() {
    if (GameObject* music = GameObject::find(musicObjectName))
        if (AudioSource* source = music->getComponent<AudioSource>()) source->pause();
}

} // namespace

void HomeMenuScript::MenuParams::visitFields(FieldVisitor& v) {
    v.field("coinsCountText", coinsCountText);
    v.field("distanceText", distanceText);
    v.field("rankText", rankText);
    v.field("shipCount", shipCount);
    v.field("submarinCount", submarinCount);
    v.field("castleCount", castleCount);
}

void HomeMenuScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("menuParams", menuParams);
    v.field("market", market);
    v.field("weapons", weapons);
    v.field("hintPopupScript", hintPopupScript);
    v.field("infoPopupScript", infoPopupScript);
    v.field("rankIcons", rankIcons);
    v.field("rankRenderer", rankRenderer);
    v.field("rankCount", rankCount);
    v.field("vehicleContainer", vehicleContainer);
    v.field("vehicleStepDistance", vehicleStepDistance);
    v.field("selectLerpSpeed", selectLerpSpeed);
    v.field("rotateScript", rotateScript);
    v.field("shipName", shipName);
    v.field("lockIcon", lockIcon);
    v.field("priceText", priceText);
    v.field("buyButton", buyButton);
    v.field("battleButton", battleButton);
    v.field("freeButton", freeButton);
    v.field("onlineButton", onlineButton);
}

// Refreshes on each enable, because purchases and battles may have changed the profile, and turns
// the rotation back on after startGame or the battle button switched it off.
void HomeMenuScript::onEnable() {
    updateVehicleParams();
    setPlayerParams();
    if (RotateScript* r = rotateScript.get()) r->setEnabled(true);
}

void HomeMenuScript::start() {
    // The victory page ends by pausing game time; such a pause can still hold when this screen
    // starts, and is lifted here.
    if (TimerUtil::paused()) TimerUtil::release();
    if (Transform* c = vehicleContainer.get()) {
        // A stored selection outside the catalogue shows the first vehicle.
        GameManager& game = GameManager::instance();
        // The valid range is taken from the container's children, so there must be one child for
        // each vehicle that can be selected.
        if (game.currentVehicle() < 0 || game.currentVehicle() >= c->childCount()) {
            Debug::log("home screen: no vehicle " + std::to_string(game.currentVehicle()) +
                       ", showing vehicle 0");
            game.setCurrentVehicle(0);
            // The parameters shown may belong to the rejected selection, so they are filled again
            // for vehicle 0.
            updateVehicleParams();
        }
        // Moves straight to the stored vehicle without a slide: index 2 with a step of 10 shifts
        // the container by 20. The destination is read back afterwards, so later steps count from
        // this resting place.
        c->translate(Vector3(static_cast<float>(game.currentVehicle()) * vehicleStepDistance, 0, 0));
        lerpDestination = c->localPosition();
        // Stays unset when there is no container; nextVehicle relies on this count for its wrap.
        vehicleCount = c->childCount();
    }
}

void HomeMenuScript::update() {
    const std::string pressed = InputManager::clickedButton;
    if (pressed.empty()) return;
    // Names not handled here remain for other components that poll the same variable.
    if (handleButton(pressed)) InputManager::clickedButton.clear();
}

bool HomeMenuScript::handleButton(const std::string& name) {
    RotateScript* rotator = rotateScript.get();
    // The three view buttons differ just in the state they set; with no rotator they still close
    // the market and click.
    auto setView = [&](RotateScript::State s) {
        closeMarket();
        MenuSounds::play(MenuSounds::buttonClick2);
        if (rotator) rotator->state = s;
    };
    if (name == "HomeMenu_LeftArrowButton" || name == "HomeMenu_RightArrowButton") {
        closeMarket();
        if (rotator) rotator->state = RotateScript::State::Side;
        // Ignored while a slide runs, although the view and the sound still respond. The wrap in
        // nextVehicle shifts the container from where it is, so it has to be at rest. The left
        // arrow raises the index, because the container moves towards positive x.
        if (!isLerp) nextVehicle(name == "HomeMenu_LeftArrowButton" ? +1 : -1);
        MenuSounds::play(MenuSounds::buttonClick3);
    } else if (name == "HomeMenu_SideButton") {
        setView(RotateScript::State::Side);
    } else if (name == "HomeMenu_FrontButton") {
        setView(RotateScript::State::Front);
    } else if (name == "HomeMenu_TopButton") {
        setView(RotateScript::State::Top);
    } else if (name == "HomeMenu_BuyButton") {
        closeMarket();
        buyShownVehicle();
    } else if (name == "HomeMenu_PlayButton") {
        closeMarket();
        startGame(GameManager::GameType::FREE, freeScene);
    } else if (name == "HomeMenu_OnlineButton") {
        closeMarket();
        startOnline();
    } else if (name == "HomeMenu_BattleButton") {
        closeMarket();
        MenuSounds::play(MenuSounds::buttonClick2);
        if (rotator) rotator->setEnabled(false);
        if (MainMenuController* menu = MainMenuController::instance())
            MainMenuController::switchPage(menu->pages.HomeMenu.get(), menu->pages.BattleMenu.get());
    } else if (name == "HomeMenu_ProfileMenu") {
        closeMarket();
        MenuSounds::play(MenuSounds::buttonClick2);
        if (MainMenuController* menu = MainMenuController::instance())
            MainMenuController::switchPage(nullptr, menu->pages.ProfileMenu.get());
    } else {
        // Hints are looked up last; a name that matches none is reported as not handled.
        for (const Hint& h : hints)
            if (name == h.button) {
                openHint(h.text);
                return true;
            }
        return false;
    }
    return true;
}

// Moves the container by a share of the remaining distance at each step, so it starts fast and
// slows down near the destination.
void HomeMenuScript::fixedUpdate() {
    Transform* c = vehicleContainer.get();
    if (!isLerp || !c) return;
    c->setLocalPosition(
        Vectors::lerp(c->localPosition(), lerpDestination, selectLerpSpeed * Time::deltaTime()));
    // Such a movement gets closer without quite arriving. With a step of 10 it snaps within 0.2,
    // which also clears isLerp and lets the arrows work again.
    if (Vectors::distance(c->localPosition(), lerpDestination) < vehicleStepDistance * snapShare) {
        c->setLocalPosition(lerpDestination);
        isLerp = false;
    }
}

// Reads the current selection from the game state, so the selection must be stored before this is
// called. Owned and not owned are exclusive: either the start buttons show, or the lock, the price
// and the buy button do.
void HomeMenuScript::updateVehicleParams() {
    Vehicle* v = GameManager::instance().getCurrentVehicleModel();
    if (!v) return;
    const bool owned = v->isBought();
    show(battleButton, owned);
    show(freeButton, owned);
    show(onlineButton, owned);
    show(lockIcon, !owned);
    show(buyButton, !owned);
    if (Text* t = priceText.get()) {
        t->gameObject()->setActive(!owned);
        // The price in green when the player can pay it, in red when not.
        const bool affordable = PlayerModel::instance().coins() >= v->price;
        t->text = std::string("PRICE ") + (affordable ? "<Color=Green>" : "<Color=Red>") +
                  std::to_string(v->price) + "$</Color>";
    }
    if (Text* t = shipName.get()) t->text = displayName(v->name);
    // The catalogue name is stored, not the shortened one made for display.
    Registry::setSelectedVehicle(v->name);
    if (WeaponPageContainerScript* w = weapons.get()) w->updateWeapons();
}

void HomeMenuScript::setPlayerParams() {
    PlayerModel& profile = PlayerModel::instance();
    showAmount(menuParams.coinsCountText.get(), coinsAmount(profile.coins()));
    showAmount(menuParams.distanceText.get(), distanceAmount(profile.distance()));
    setRank();
    if (auto* w = menuParams.shipCount.get()) w->set(profile.ships());
    if (auto* w = menuParams.submarinCount.get()) w->set(profile.submarins());
    if (auto* w = menuParams.castleCount.get()) w->set(profile.castles());
}

// The number and the icon are set independently, so either may be missing from the scene.
void HomeMenuScript::setRank() {
    const int rank = PlayerModel::instance().rank();
    if (auto* w = rankCount.get()) w->set(rank);
    const int icon = rankIconIndex(rank);
    // If the list has fewer pictures than there are rank bands, the last picture shown stays.
    if (Image* image = rankRenderer.get(); image && icon < static_cast<int>(rankIcons.size()))
        image->sprite = rankIcons[icon];
}

// Direction above 0 goes to the next index and anything else to the previous one, wrapping at both
// ends. The selection and the destination change together here; the container itself follows later
// in fixedUpdate.
void HomeMenuScript::nextVehicle(int direction) {
    GameManager& game = GameManager::instance();
    const float s = vehicleStepDistance;
    const int n = vehicleCount, i = game.currentVehicle();
    Transform* c = vehicleContainer.get();
    // Covers an empty container and a call before start has counted the vehicles; the wrap would
    // otherwise select index -1.
    if (n <= 0) return;
    if (direction > 0) {
        if (i < n - 1) {
            game.setCurrentVehicle(i + 1);
            lerpDestination.x += s;
        } else {
            // Jump one step beyond the start so the last part runs the same way as a normal step.
            if (c) c->translate(Vector3(-s * n, 0, 0));
            // With 5 vehicles and a step of 10, the container rests at 40, jumps to -10 and slides
            // to 0.
            lerpDestination.x -= s * (n - 1);
            game.setCurrentVehicle(0);
        }
    } else {
        if (i > 0) {
            game.setCurrentVehicle(i - 1);
            lerpDestination.x -= s;
        } else {
            // The mirror case: with the same numbers it jumps from 0 to 50 and slides back to 40.
            if (c) c->translate(Vector3(s * n, 0, 0));
            lerpDestination.x += s * (n - 1);
            game.setCurrentVehicle(n - 1);
        }
    }
    isLerp = true;
    if (WeaponPageContainerScript* w = weapons.get()) w->updateWeapons();
    // The market follows the selected vehicle, so it is reset once the new index is stored.
    if (MarketScript* m = market.get()) m->reset();
    updateVehicleParams();
}

// Closes an open market page and unfolded weapon slots in the same call, and reports whether there
// was something to close. The click sounds once even if both were open.
bool HomeMenuScript::closeOpenPanel() {
    bool closed = false;
    if (MarketScript* m = market.get(); m && m->hasOpenPage()) {
        m->closePage();
        closed = true;
    }
    if (WeaponPageContainerScript* w = weapons.get(); w && w->hasOpenSlot()) {
        w->foldAll();
        closed = true;
    }
    if (closed) MenuSounds::play(MenuSounds::buttonClick2);
    return closed;
}

void HomeMenuScript::closeMarket() {
    if (MarketScript* m = market.get()) m->closePage();
}

// Checks the coins first so that a player who is short gets a message. The purchase itself may
// still be refused, and then the page stays as it was.
void HomeMenuScript::buyShownVehicle() {
    Vehicle* v = GameManager::instance().getCurrentVehicleModel();
    if (!v) return;
    MainMenuController* menu = MainMenuController::instance();
    if (PlayerModel::instance().coins() < v->price) {
        if (menu) menu->showHint(noMoneyHint, MainMenuController::red);
        MenuSounds::play(MenuSounds::buttonClickFail);
        return;
    }
    if (!v->buy()) return;
    // Both refreshes are needed: the first swaps the buy button for the start buttons, the second
    // redraws the coin total.
    updateVehicleParams();
    setPlayerParams();
    if (menu) menu->showHint(purchaseHint, MainMenuController::green);
    MenuSounds::play(MenuSounds::buttonClick2);
}

void HomeMenuScript::startOnline() {
    // An unset connection check counts as connected, so this test is skipped.
    if (internetReachable && !internetReachable()) return openHint(noInternetText);
    // Here the default is the opposite: with no availability check set, online play counts as not
    // ready and the information box opens.
    if (!onlineAvailable || !onlineAvailable()) {
        MenuSounds::play(MenuSounds::buttonClickFail);
        if (InfoPopupScript* info = infoPopupScript.get()) info->show(onlineTitle, onlineNotReadyText);
        return;
    }
    startGame(GameManager::GameType::ONLINE_ARENA, arenaScene);
}

// The common path into a game. The type is stored before the scene loads, and loading comes last,
// after the loading page has replaced this one and the music has stopped.
void HomeMenuScript::startGame(GameManager::GameType type, const std::string& scene) {
    if (RotateScript* r = rotateScript.get()) r->setEnabled(false);
    GameManager::instance().gameType = type;
    MenuSounds::play(MenuSounds::buttonClick2);
    if (MainMenuController* menu = MainMenuController::instance())
        MainMenuController::switchPage(menu->pages.HomeMenu.get(), menu->pages.LoadingMenu.get());
    pauseMenuMusic();
    SceneLoaderScript::loadScene(scene);
}

void HomeMenuScript::openHint(const std::string& text) {
    // Without a popup in the scene the request is dropped.
    if (HintPopupScript* popup = hintPopupScript.get()) popup->init(text);
}

HomeMenuScript::Amount HomeMenuScript::coinsAmount(int coins) {
    // Rounds to whole units: 1,500,000 gives 2 M$, since 1.5 goes to the even neighbour.
    if (coins >= million) return {roundHalfEven(coins / static_cast<double>(million)), "M$"};
    if (coins < plainCoinsBelow) return {coins, "$"};
    // Just below a million the rounding reaches the next size without changing the unit: 999,999
    // shows as 1000 K$.
    return {roundHalfEven(coins / static_cast<double>(thousand)), "K$"};
}

HomeMenuScript::Amount HomeMenuScript::distanceAmount(float distance) {
    if (distance >= million) return {roundHalfEven(distance / static_cast<double>(million)), "M"};
    // The limit is tested before rounding, so 9,999.6 is shown as 10000 without a unit, while
    // 10,000 becomes 10 K.
    if (distance >= plainDistanceBelow) return {roundHalfEven(distance / static_cast<double>(thousand)), "K"};
    return {roundHalfEven(distance), ""};
}

// Each upper limit belongs to its band: rank 15 still gives icon 1 and rank 16 gives icon 2. The
// result is always 0 to 4, and ranks below zero fall into the first band.
int HomeMenuScript::rankIconIndex(int rank) {
    if (rank <= 5) return 0;
    if (rank <= 15) return 1;
    if (rank <= 35) return 2;
    if (rank <= 75) return 3;
    return 4;
}

// Works on a copy, so the catalogue name stays usable as a key. "SK_Fast_Boat" becomes " FAST
// BOAT", with a leading space from the first underscore.
std::string HomeMenuScript::displayName(const std::string& vehicleName) {
    std::string name = vehicleName;
    // Runs before the change to capitals, so a lower-case "sk" inside a word is kept. After an
    // erase the search goes on from the same position, where the following text has moved up.
    for (std::size_t at = name.find("SK"); at != std::string::npos; at = name.find("SK", at))
        name.erase(at, 2);
    std::replace(name.begin(), name.end(), '_', ' ');
    // The character is taken as unsigned because toupper is undefined for negative values other
    // than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return name;
}

} // namespace iw
