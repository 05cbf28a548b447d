/*
 * Ties each menu component class to the name content uses for it; this must run before anything
 * adds these components by name, because an unknown name yields null instead of a component.
 */
#include "menus/register_menus_types.h"

#include "menus/BattleMenuScript.h"
#include "menus/HintPopupScript.h"
#include "menus/HomeMenuScript.h"
#include "menus/InfoPopupScript.h"
#include "menus/MainMenuController.h"
#include "menus/MarketPageScript.h"
#include "menus/MarketScript.h"
#include "menus/ProfilePopup.h"
#include "menus/ProfileSettingsScript.h"
#include "menus/RotateScript.h"
#include "menus/ScrollDragScript.h"
#include "menus/WeaponContainerScript.h"
#include "menus/WeaponPageContainerScript.h"
#include "platform/engine.h"

namespace iw {

// Each entry keeps Component as its base and sets no order, so hooks run in creation order,
// whatever the sequence here.
void registerMenusTypes() {
    ComponentRegistry::add<MainMenuController>("MainMenuController");
    ComponentRegistry::add<HintPopupScript>("HintPopupScript");
    ComponentRegistry::add<InfoPopupScript>("InfoPopupScript");
    ComponentRegistry::add<HomeMenuScript>("HomeMenuScript");
    ComponentRegistry::add<RotateScript>("RotateScript");
    ComponentRegistry::add<MarketScript>("MarketScript");
    ComponentRegistry::add<MarketPageScript>("MarketPageScript");
    ComponentRegistry::add<WeaponPageContainerScript>("WeaponPageContainerScript");
    ComponentRegistry::add<WeaponContainerScript>("WeaponContainerScript");
    ComponentRegistry::add<BattleMenuScript>("BattleMenuScript");
    // Timed calls and messages look the method up by this string, so renaming the C++ function
    // leaves callers working while changing the string breaks them.
    ComponentRegistry::add<ProfilePopup>("ProfilePopup").method("onClose", &ProfilePopup::onClose);
    ComponentRegistry::add<ProfileSettingsScript>("ProfileSettingsScript")
        .method("updateData", &ProfileSettingsScript::updateData);
    ComponentRegistry::add<ScrollDragScript>("ScrollDragScript");
}

} // namespace iw
