#include "hud/register_hud_types.h"

#include "hud/ColorChangeScript.h"
#include "hud/EnableAnimationScript.h"
#include "hud/IconAnimationScript.h"
#include "hud/IgnoreUiRaycastWhenInactive.h"
#include "hud/MenuSlideEffect.h"
#include "hud/NumberTextChangeScript.h"
#include "hud/PositionAnimationScript.h"
#include "hud/ProgressBarScript.h"
#include "hud/ShowMoneyScript.h"
#include "hud/SizeChangeAnimationScript.h"
#include "hud/TextColorChangeScript.h"
#include "platform/engine.h"

namespace iw {

namespace {
void registerWidgets() {
    ComponentRegistry::add<NumberTextChangeScript>("NumberTextChangeScript");
    ComponentRegistry::add<ProgressBarScript>("ProgressBarScript")
        .method("fillAnimate", &ProgressBarScript::fillAnimate);
    ComponentRegistry::add<TextColorChangeScript>("TextColorChangeScript");
    ComponentRegistry::add<ColorChangeScript>("ColorChangeScript");
    ComponentRegistry::add<SizeChangeAnimationScript>("SizeChangeAnimationScript");
    ComponentRegistry::add<PositionAnimationScript>("PositionAnimationScript");
    ComponentRegistry::add<IconAnimationScript>("IconAnimationScript")
        .method("animate", &IconAnimationScript::animate);
    ComponentRegistry::add<EnableAnimationScript>("EnableAnimationScript")
        .method("activateItems", &EnableAnimationScript::activateItems);
    ComponentRegistry::add<MenuSlideEffect>("MenuSlideEffect");
    ComponentRegistry::add<ShowMoneyScript>("ShowMoneyScript");
    ComponentRegistry::add<IgnoreUiRaycastWhenInactive>("IgnoreUiRaycastWhenInactive");
}
} // namespace

void registerHudTypes() { registerWidgets(); }

} // namespace iw
