/*
 * Turns button names into battle settings. The update step polls the shared clicked-button name; a
 * handled choice is stored in the game state, its mark is redrawn and both awards are computed
 * again. The marks are found at start by the names of the icons under three containers, so button
 * names, icon names and world names have to follow the same prefixes. Starting the battle sets the
 * game type, shows the loading page and loads the scene named after the chosen world.
 */
#include "menus/BattleMenuScript.h"

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "data/Vehicle.h"
#include "game/GameLauncher.h"
#include "game/GameManager.h"
#include "game/SceneLoaderScript.h"
#include "menus/MainMenuController.h"
#include "menus/MenuSounds.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/scenes.h"
#include "services/NativeController.h"

namespace iw {

namespace {

using Difficulty = GameManager::Difficulty;

// Links a button's object name to the difficulty it selects, so a further level needs one more row
// and a matching mark.
struct DifficultyButton {
    const char* name;
    Difficulty difficulty;
};
constexpr DifficultyButton difficultyButtons[] = {
    {"BattleMenu_EasyButton", Difficulty::EASY},
    {"BattleMenu_MediumButton", Difficulty::MEDIUM},
    {"BattleMenu_HardButton", Difficulty::HARD},
};
const char* const backButton = "BattleMenu_BackButton";
const char* const playButton = "BattleMenu_PlayButton";
const char* const musicObjectName = "Music";

// Searching backwards from position 0 can match at the very start and nowhere else, so the rest of
// the string is not scanned.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

/// The one-digit number at the end of an icon's name; −1 when it has none.
int lastDigit(const std::string& name) {
    // Reads just the last character: "BattleMenu_EnemyCount_3" gives 3, but a name ending in 12
    // would give 2. Counts coded in names must fit in one digit.
    if (name.empty() || name.back() < '0' || name.back() > '9') return -1;
    return name.back() - '0';
}

} // namespace

void BattleMenuScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("coinAwardText", coinAwardText);
    v.field("rankAwardText", rankAwardText);
    v.field("coinCountText", coinCountText);
    v.field("rankCountText", rankCountText);
    v.field("defaultTexture", defaultTexture);
    v.field("friendTexture", friendTexture);
    v.field("enemyTexture", enemyTexture);
    v.field("defaultColor", defaultColor);
    v.field("friendColor", friendColor);
    v.field("enemyColor", enemyColor);
    v.field("difficultySelectors", difficultySelectors);
    v.field("friendsConainer", friendsConainer);
    v.field("enemyConainer", enemyConainer);
    v.field("worldConainer", worldConainer);
}

// The order matters. The icons must be collected before they can be marked, and checkWorld needs
// the collected worlds to judge the stored one. It runs before markWorld so that the mark lands on
// the corrected world.
void BattleMenuScript::start() {
    markDifficulty();
    collectIcons();
    checkWorld();
    markEnemies();
    markFriends();
    markWorld();
    showPlayer();
    refreshRewardTexts();
}

void BattleMenuScript::onEnable() {
    // Purchases made since the last visit show too.
    showPlayer();
}

void BattleMenuScript::showPlayer() {
    PlayerModel& profile = PlayerModel::instance();
    if (NumberTextChangeScript* t = coinCountText.get()) {
        const Amount a = coinsAmount(profile.coins());
        t->unitText = a.unit;
        t->set(a.value);
    }
    if (NumberTextChangeScript* t = rankCountText.get()) t->set(profile.rank());
}

void BattleMenuScript::collectIcons() {
    // The digit in the name is the index. Enemy icons 0 to maxEnemies - 1 stand for 1 to
    // maxEnemies enemies, while friend icons start at zero friends and so need one entry more.
    enemiesSelectedIcons.assign(GameLauncher::maxEnemies, nullptr);
    friendsSelectedIcons.assign(GameLauncher::maxFriends + 1, nullptr);
    worldSelectedIcons.clear();
    auto collect = [](Transform* container, const std::string& prefix, std::vector<Ref<Image>>& out) {
        if (!container) return;
        for (Transform* child : container->children()) {
            const std::string& name = child->name();
            const int i = lastDigit(name);
            // Children with another prefix, no digit or a digit beyond the list are skipped, so
            // containers may hold decoration as well. An icon that is absent leaves its entry
            // null, which the mark methods tolerate.
            if (!startsWith(name, prefix) || i < 0 || i >= static_cast<int>(out.size())) continue;
            out[i] = child->gameObject()->getComponent<Image>();
        }
    };
    collect(enemyConainer.get(), enemyPrefix, enemiesSelectedIcons);
    collect(friendsConainer.get(), friendPrefix, friendsSelectedIcons);
    if (Transform* worlds = worldConainer.get())
        for (Transform* child : worlds->children()) {
            const std::string& name = child->name();
            // The first child is the selection mark. A world button without one is left out of the
            // map, and checkWorld then treats that world as not available.
            if (!startsWith(name, worldPrefix) || child->childCount() == 0) continue;
            worldSelectedIcons[name.substr(std::string(worldPrefix).size())] =
                child->getChild(0)->gameObject();
        }
}

void BattleMenuScript::checkWorld() {
    GameManager& game = GameManager::instance();
    const std::string stored = game.worldName();
    // Both are required: a button on this page and a scene that can be loaded.
    if (worldSelectedIcons.count(stored) && SceneManager::sceneExists(stored)) return;
    Debug::log("battle setup: no world '" + stored + "', choosing " + GameManager::defaultWorldName);
    game.setWorldName(GameManager::defaultWorldName);
}

void BattleMenuScript::update() {
    const std::string pressed = InputManager::clickedButton;
    if (pressed.empty()) return;
    // A name this page does not know is left in place, so that another component polling the same
    // variable can take it.
    if (handleButton(pressed)) InputManager::clickedButton.clear();
}

// Returns true when the name belongs to this page, even if it turned out to be malformed and
// changed nothing; the click is then used up.
bool BattleMenuScript::handleButton(const std::string& name) {
    GameManager& game = GameManager::instance();
    // The common end of each choice. It must run after the setter, because the awards are computed
    // from the stored values.
    auto chosen = [this] {
        MenuSounds::play(MenuSounds::buttonClick2);
        refreshRewardTexts();
    };
    for (const DifficultyButton& b : difficultyButtons)
        if (name == b.name) {
            game.setDifficulty(b.difficulty);
            markDifficulty();
            chosen();
            return true;
        }
    if (startsWith(name, "BattleMenu_EnemyCount")) {
        const int i = lastDigit(name);
        if (i < 0 || i >= GameLauncher::maxEnemies) return true;
        // Icon 0 means one enemy, so a battle cannot be set up here without an opponent.
        game.setEnemyCount(i + 1);
        markEnemies();
        chosen();
    } else if (startsWith(name, "BattleMenu_FriendCount")) {
        const int i = lastDigit(name);
        // The digit is the count itself, so 0 is a valid choice and maxFriends is included.
        if (i < 0 || i > GameLauncher::maxFriends) return true;
        game.setFriendCount(i);
        markFriends();
        chosen();
    } else if (startsWith(name, "BattleMenu_World")) {
        // A name that lacks the underscore after "World" is used up without a change.
        if (!startsWith(name, worldPrefix)) return true;
        // What follows the prefix is stored unchanged and later serves as the scene name.
        game.setWorldName(name.substr(std::string(worldPrefix).size()));
        markWorld();
        chosen();
    } else if (name == backButton) {
        backToHome();
    } else if (name == playButton) {
        play();
    } else {
        return false;
    }
    return true;
}

// Without a main menu controller there is no home page to switch to, so the page just hides
// itself.
void BattleMenuScript::backToHome() {
    MenuSounds::play(MenuSounds::buttonClick2);
    if (MainMenuController* menu = MainMenuController::instance())
        MainMenuController::switchPage(menu->pages.BattleMenu.get(), menu->pages.HomeMenu.get());
    else
        gameObject()->setActive(false);
}

void BattleMenuScript::play() {
    GameManager& game = GameManager::instance();
    // Set before the scene loads, since components there read it; TimerScript, for one, shows no
    // clock in a battle.
    game.gameType = GameManager::GameType::BATTLE;
    NativeController::trackEvent("battle_world_" + game.worldName());
    // With no current vehicle just this event is left out; the battle still starts.
    if (Vehicle* v = game.getCurrentVehicleModel()) NativeController::trackEvent("battle_start_" + v->name);
    if (MainMenuController* menu = MainMenuController::instance())
        MainMenuController::switchPage(menu->pages.BattleMenu.get(), menu->pages.LoadingMenu.get());
    MenuSounds::play(MenuSounds::buttonClick);
    if (GameObject* music = GameObject::find(musicObjectName))
        if (AudioSource* source = music->getComponent<AudioSource>()) source->pause();
    // Comes last, once the loading page is up and the menu music is paused.
    SceneLoaderScript::loadScene(game.worldName());
}

void BattleMenuScript::markDifficulty() {
    // The difficulty's numeric value is used as the index, so the marks must be listed in the
    // order of the enum.
    const int selected = static_cast<int>(GameManager::instance().difficulty());
    for (int i = 0; i < static_cast<int>(difficultySelectors.size()); ++i)
        if (GameObject* mark = difficultySelectors[i].get()) mark->setActive(i == selected);
}

void BattleMenuScript::markEnemies() {
    // The reverse of the button's rule: three enemies mark icon 2.
    const int selected = GameManager::instance().enemyCount() - 1;
    for (int i = 0; i < static_cast<int>(enemiesSelectedIcons.size()); ++i)
        if (Image* icon = enemiesSelectedIcons[i].get()) {
            icon->sprite = i == selected ? enemyTexture : defaultTexture;
            icon->color = i == selected ? enemyColor : defaultColor;
        }
}

void BattleMenuScript::markFriends() {
    // No shift here: with no friends, icon 0 is the marked one.
    const int selected = GameManager::instance().friendCount();
    for (int i = 0; i < static_cast<int>(friendsSelectedIcons.size()); ++i)
        if (Image* icon = friendsSelectedIcons[i].get()) {
            icon->sprite = i == selected ? friendTexture : defaultTexture;
            icon->color = i == selected ? friendColor : defaultColor;
        }
}

void BattleMenuScript::markWorld() {
    const std::string selected = GameManager::instance().worldName();
    for (auto& [world, mark] : worldSelectedIcons)
        if (GameObject* m = mark.get()) m->setActive(world == selected);
}

// The victory page pays the amounts stored here, so this has to run at start too, in case the
// player changes nothing before playing.
void BattleMenuScript::refreshRewardTexts() {
    GameManager& game = GameManager::instance();
    game.battleCoinAward = calculateAward();
    game.battleRankAward = calculateRankAward();
    if (NumberTextChangeScript* t = coinAwardText.get()) t->set(game.battleCoinAward);
    if (NumberTextChangeScript* t = rankAwardText.get()) t->set(game.battleRankAward);
}

int BattleMenuScript::calculateAward() {
    GameManager& game = GameManager::instance();
    return GameLauncher::calculateAward(game.enemyCount(), game.friendCount(),
                                        static_cast<int>(game.difficulty()));
}

// The rank award is derived from the coin award, so it follows the same three choices; the world
// affects neither.
int BattleMenuScript::calculateRankAward() { return GameLauncher::calculateRankAward(calculateAward()); }

BattleMenuScript::Amount BattleMenuScript::coinsAmount(int coins) {
    // Cuts off instead of rounding: 1,999,999 shows as 1 M$ and 10,600 as 10 K$, where the home
    // page would show 2 M$ and 11 K$.
    if (coins > 999999) return {coins / 1000000, "M$"};
    if (coins >= 1000) return {coins / 1000, "K$"};
    return {coins, "$"};
}

} // namespace iw
