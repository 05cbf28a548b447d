#pragma once
// The page controller of the game scene: the HUD, loading, pause, defeat, victory and
// game-finished pages. It handles the buttons on them (pause, resume, back to the menu, restart,
// reset position), shows hints on the HUD's message line and drives the speed and distance
// readouts. The game state opens the end pages by name through invokeMethod.
#include <string>

#include "hud/MenuController.h"
#include "platform/math.h"

namespace iw {

class NumberTextChangeScript;
class PlayerUIMessageScript;

class GameMenuController : public MenuController<GameMenuController> {
public:
    struct Pages {
        Ref<GameObject> gameUI;
        Ref<GameObject> loadingMenu;
        Ref<GameObject> pauseMenu;
        Ref<GameObject> deathMenu;
        Ref<GameObject> winMenu;
        Ref<GameObject> gameFinishedMenu;
        void visitFields(FieldVisitor& v);
    };

    Pages pages;
    Ref<GameObject> waypointer;
    Ref<PlayerUIMessageScript> playerUIMessage;
    Ref<NumberTextChangeScript> speedText;
    Ref<NumberTextChangeScript> passedDistanceText;
    Ref<GameObject> resetPositionButton;
    /// The profile's distance when the controller was enabled.
    float startDistance = 0;

    void visitFields(FieldVisitor& v) override;
    /// When created: becomes the instance; logs each page or part the scene lacks, once.
    void awake() override;
    /// Releases game time, notes the distance, hides the reset button where it does not apply and
    /// shows the enemy arrow.
    void onEnable() override;
    /// The page buttons, then the readouts.
    void update() override;

    /// The text on the message line in the hint colour, for 2 s or `seconds`.
    void showHint(const std::string& text);
    void showHint(const std::string& text, float seconds);

    void openDeathMenu();
    void openWinMenu();
    void openGameFinishedMenu();
    /// Freezes game time and shows only the loading page (the game-finished page stays as it is).
    void startLoading();

    /// The name of the page shown in front ("gameUI", "pauseMenu", …; "" when none is).
    std::string currentPage() const;

    static constexpr Color hintColor{0.65f, 0.5f, 0.05f, 1};
    static constexpr float hintSeconds = 2.0f;
    /// Speeds up to this (in the readout's units) show as 0.
    static constexpr float speedDeadZone = 3.0f;
    static constexpr float speedFactor = 10.0f / 3.0f;
    static constexpr const char* menuScene = "menu";
    static constexpr int menuAdPlacement = 2;
    static constexpr int restartAdPlacement = 1;

private:
    bool handleButton(const std::string& button);
    void pause();
    void resume();
    void backToMenu();
    void resetPosition();
    void restart();
    void updateReadouts();
    static void show(Ref<GameObject>& page, bool shown);
};

} // namespace iw
