#pragma once
// The battle setup page: difficulty, number of enemies and friends, the world, the awards for
// winning, and the start of the battle. Choices are stored at once in the game state's keys.
#include <map>
#include <string>
#include <vector>

#include "hud/NumberTextChangeScript.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class Sprite;

class BattleMenuScript : public Component {
public:
    Ref<NumberTextChangeScript> coinAwardText;
    Ref<NumberTextChangeScript> rankAwardText;
    Ref<NumberTextChangeScript> coinCountText;
    Ref<NumberTextChangeScript> rankCountText;
    /// Looks of an unselected count icon, a selected friend count and a selected enemy count.
    const Sprite* defaultTexture = nullptr;
    const Sprite* friendTexture = nullptr;
    const Sprite* enemyTexture = nullptr;
    /// The plain colours used with those looks (a look without a picture is a coloured quad).
    Color defaultColor{0.55f, 0.6f, 0.65f, 1.0f};
    Color friendColor{0.25f, 0.75f, 0.35f, 1.0f};
    Color enemyColor{0.9f, 0.3f, 0.25f, 1.0f};
    /// Selection marks of EASY, MEDIUM, HARD.
    std::vector<Ref<GameObject>> difficultySelectors;
    Ref<Transform> friendsConainer;
    Ref<Transform> enemyConainer;
    Ref<Transform> worldConainer;

    std::vector<Ref<Image>> enemiesSelectedIcons;
    std::vector<Ref<Image>> friendsSelectedIcons;
    std::map<std::string, Ref<GameObject>> worldSelectedIcons;

    static constexpr const char* enemyPrefix = "BattleMenu_EnemyCount_";
    static constexpr const char* friendPrefix = "BattleMenu_FriendCount_";
    static constexpr const char* worldPrefix = "BattleMenu_World_";

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void onEnable() override;
    void update() override;

    /// Computes both awards, stores them in the game state and shows them.
    void refreshRewardTexts();
    int calculateAward();
    int calculateRankAward();
    /// Hides this page and shows the home page.
    void backToHome();

    struct Amount {
        int value = 0;
        std::string unit;
        bool operator==(const Amount&) const = default;
    };
    /// Coins as this page shows them (integer division: 999 999 → 999 K$).
    static Amount coinsAmount(int coins);

private:
    void collectIcons();
    void showPlayer();
    void markDifficulty();
    void markEnemies();
    void markFriends();
    void markWorld();
    bool handleButton(const std::string& name);
    void play();
    /// A stored world that no longer has a button goes back to the default, with one log line.
    void checkWorld();
};

} // namespace iw
