#pragma once
// The profile editor: the nickname in a text input field (the phone's on-screen keyboard through
// the platform's text input) and the flag chosen from a horizontal strip of flag buttons that
// scrolls by drag with inertia. While it is open the game's own touch input is locked; the popup
// works its widgets from the touches itself.
//
// Nickname rules: control characters and broken UTF-8 are dropped, spaces at both ends are trimmed,
// runs of spaces inside become one, and at most maxNickLength characters are kept. A name that is
// empty after that leaves the stored nickname unchanged and puts it back into the field.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class ScrollDragScript;

class ProfilePopup : public Component {
public:
    Ref<InputField> nickInputField;
    Ref<Text> selectedCountryName;
    Ref<ScrollRect> scrollView;
    /// Template of one flag button (an image with a collider on the layer "UI").
    Ref<GameObject> flagItemExample;
    /// Marks the centre of the list; not read.
    Ref<GameObject> centerPoint;
    /// Width of one flag button in the strip (UI units).
    float flagItemWidth = 0.16f;

    static constexpr const char* closeButton = "ProfileMenu_CloseButton";
    static constexpr const char* flagButtonPrefix = "ProfileMenu_Flag_";
    static constexpr float scrollPerFlag = 0.005405347f;
    static constexpr int maxNickLength = 16;
    static constexpr int defaultFlagIndex = 50;
    /// A touch that moves less than this (UI units) before it lifts is a tap on a flag.
    static constexpr float tapSlop = 0.02f;

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void update() override;
    void onDisable() override;

    /// Hides the popup (the close button).
    void onClose();
    /// Takes the edited nickname (the field's end of editing).
    void onChangeNickName();
    /// Selects the flag named `item`, whose button is `btn`.
    void flagOnClick(const std::string& item, GameObject* btn);

    /// The nickname kept of `typed` under the rules above ("" when nothing is left).
    static std::string cleanNickName(const std::string& typed);
    /// The flag buttons built so far, in list order.
    std::vector<GameObject*> flagButtons() const;

private:
    void buildFlagList();
    void scrollTo(int index);
    ScrollDragScript* drag() const;
    void touchesOnWidgets();
    GameObject* hitAt(const Vector2& screen, Vector3& uiPoint) const;

    int _dragFinger = -1;
    Ref<GameObject> _pressedFlag;
    bool _listBuilt = false;
};

} // namespace iw
