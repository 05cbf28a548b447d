#pragma once
// The home screen, the garage: the player's figures and rank, the showroom row of the eight
// catalogue vehicles scrolled with two arrows, the purchase of the vehicle shown, the showroom
// views, and the starts of free roaming, the online arena and (through the battle setup) a battle.
// The vehicle shown is always the selected one.
#include <functional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "hud/NumberTextChangeScript.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class MarketScript;
class WeaponPageContainerScript;
class HintPopupScript;
class InfoPopupScript;
class RotateScript;
class Sprite;

class HomeMenuScript : public Component {
public:
    struct MenuParams {
        Ref<NumberTextChangeScript> coinsCountText;
        Ref<NumberTextChangeScript> distanceText;
        Ref<NumberTextChangeScript> rankText; // not written
        Ref<NumberTextChangeScript> shipCount;
        Ref<NumberTextChangeScript> submarinCount;
        Ref<NumberTextChangeScript> castleCount;
        void visitFields(FieldVisitor& v);
    };

    /// A number as the screen shows it: rounded, with its unit ("$", "K$", "M$", "K", "M" or "").
    struct Amount {
        int value = 0;
        std::string unit;
        bool operator==(const Amount&) const = default;
    };

    MenuParams menuParams;
    Ref<MarketScript> market;
    Ref<WeaponPageContainerScript> weapons;
    Ref<HintPopupScript> hintPopupScript;
    /// Tells that online play cannot start yet (see startOnline).
    Ref<InfoPopupScript> infoPopupScript;
    /// Rank icons, lowest first (five).
    std::vector<const Sprite*> rankIcons;
    Ref<Image> rankRenderer;
    Ref<NumberTextChangeScript> rankCount;
    /// One display model per catalogue entry, in catalogue order, vehicleStepDistance apart on x.
    Ref<Transform> vehicleContainer;
    float vehicleStepDistance = 1.5f;
    float selectLerpSpeed = 0.01f;
    Ref<RotateScript> rotateScript;
    Ref<Text> shipName;
    Ref<GameObject> lockIcon;
    Ref<Text> priceText;
    Ref<GameObject> buyButton;
    Ref<GameObject> battleButton;
    Ref<GameObject> freeButton;
    Ref<GameObject> onlineButton;

    int vehicleCount = 0;
    bool isLerp = false;
    Vector3 lerpDestination{0, 0, 0};

    /// Whether the device reaches the internet (the device service answers; tests replace it).
    static inline std::function<bool()> internetReachable;
    /// Whether a room service exists to play online with; none does until the online code is
    /// wired in, and then the arena is not started (the player is told instead of waiting).
    static inline std::function<bool()> onlineAvailable;

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

    /// The buttons of the vehicle shown, its price and name; the weapons shop shows its weapons.
    void updateVehicleParams();
    /// The player's figures.
    void setPlayerParams();
    void setRank();
    /// +1: the next catalogue entry, −1: the previous one, wrapping around.
    void nextVehicle(int direction);
    /// Closes the market's open page or the weapons shop's open slot; false when none was open.
    bool closeOpenPanel();

    static Amount coinsAmount(int coins);
    static Amount distanceAmount(float distance);
    /// 0..4 by rank: ≤5, 6–15, 16–35, 36–75, above.
    static int rankIconIndex(int rank);
    /// "Helicopter Carrier" → "HELICOPTER CARRIER" ("SK" removed, "_" as spaces, upper case).
    static std::string displayName(const std::string& vehicleName);

    static constexpr const char* noMoneyHint = "No Money!";
    static constexpr const char* purchaseHint = "Purchase Successfull!";
    static constexpr const char* noInternetText = "PLEASE CHECK YOUR\nINTERNET CONNECTION!";
    static constexpr const char* onlineTitle = "ONLINE ARENA";
    static constexpr const char* onlineNotReadyText =
        "Online play is not available yet.\nSail free roaming or a battle meanwhile.";
    static constexpr const char* freeScene = "ocean";
    static constexpr const char* arenaScene = "Online-Volcano";

private:
    void closeMarket();
    void buyShownVehicle();
    void startGame(GameManager::GameType type, const std::string& scene);
    void startOnline();
    void openHint(const std::string& text);
    bool handleButton(const std::string& name);
};

} // namespace iw
