#pragma once
// The front end's page controller: the four pages of the "menu" scene, the hint line on which the
// screens show short coloured messages, and a small stack of page names. It also prepares the run
// when the menu is shown (a paused clock runs again, the rating prompt is offered) and flushes the
// preference store when the menu goes away.
//
// The back key (Escape on a desktop, the phone's back button) does what a phone player expects:
// it closes the popup or panel in front, goes back from the battle setup or the profile editor to
// the home screen, and on the home screen asks whether to quit.
#include <string>
#include <vector>

#include "hud/MenuController.h"
#include "hud/TextColorChangeScript.h"
#include "platform/engine.h"

namespace iw {

class HintPopupScript;
class InfoPopupScript;
class HomeMenuScript;
class BattleMenuScript;
class ProfilePopup;

class MainMenuController : public MenuController<MainMenuController> {
public:
    struct Pages {
        Ref<GameObject> BattleMenu;
        Ref<GameObject> HomeMenu;
        Ref<GameObject> ProfileMenu;
        Ref<GameObject> LoadingMenu;
        void visitFields(FieldVisitor& v);
    };

    Pages pages;
    /// The hint line: a message in a colour that fades.
    Ref<TextColorChangeScript> hintMessage;
    /// Names of the pages opened; at most two.
    std::vector<std::string> pageList;
    Ref<GameObject> currentMenu;
    std::string currentMenuName;

    // What the back key closes, besides the pages.
    Ref<HintPopupScript> hintPopup;
    Ref<InfoPopupScript> infoPopup;
    /// The "quit the game?" prompt of the home screen, with the buttons quitYesButton / quitNoButton.
    Ref<GameObject> quitPopup;

    static constexpr const char* backButton = "BackButton";
    static constexpr const char* quitYesButton = "QuitPopup_YesButton";
    static constexpr const char* quitNoButton = "QuitPopup_NoButton";

    void visitFields(FieldVisitor& v) override;
    /// Touches the profile so it exists, becomes the instance, takes its object's audio source for
    /// the interface sounds.
    void awake() override;
    /// A paused clock runs again.
    void onEnable() override;
    /// The home page is in front; the rating prompt is offered.
    void start() override;
    /// The "BackButton" press, the quit prompt's buttons and the back key.
    void update() override;
    /// The store goes to disk.
    void onDisable() override;

    /// Pushes a page name, dropping the top one first when the stack holds more than one.
    void addPage(const std::string& pageName);
    /// Hides the page in front and makes the name below it current; needs two names.
    void goBack();
    /// The back key's step (see the top of this file).
    void backButtonPressed() override;

    /// Shows a message on the hint line in a colour.
    void showHint(const std::string& message, const Color& color);
    /// Hides `from` and shows `to` (pages switch this way; either may be null).
    static void switchPage(GameObject* from, GameObject* to);

    static constexpr Color red{1.0f, 0.15f, 0.15f, 1.0f};
    static constexpr Color green{0.2f, 0.9f, 0.3f, 1.0f};
    static constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};

private:
    static bool shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
};

} // namespace iw
