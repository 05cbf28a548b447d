/*
 * Registers the on-screen controls under the names content uses and chains to the camera
 * registration, so one call covers both.
 */
#include "controls/register_controls_types.h"

#include "controls/InputManager.h"
#include "controls/ScreenEdgeAnchor.h"
#include "controls/ThrottleStickScript.h"
#include "controls/TouchpadScript.h"
#include "controls/YokeJoystickScript.h"
#include "controls/YokeWheel.h"
#include "controls/register_camera_types.h"
#include "platform/engine.h"

namespace iw {

namespace {
// Negative, to come ahead of the controls registered without an order: the yoke reads the touch
// records in its update and would otherwise see last frame's.
constexpr int kInputPassOrder = -100;
} // namespace

void registerControlsTypes() {
    ComponentRegistry::add<InputManager>("InputManager").order(kInputPassOrder);
    ComponentRegistry::add<YokeJoystickScript>("YokeJoystickScript");
    ComponentRegistry::add<YokeWheel>("YokeWheel");
    ComponentRegistry::add<ThrottleStickScript>("ThrottleStickScript");
    ComponentRegistry::add<TouchpadScript>("TouchpadScript");
    ComponentRegistry::add<ScreenEdgeAnchor>("ScreenEdgeAnchor");
    // The player's behaviour and the cameras live in this folder too.
    registerCameraTypes();
}

} // namespace iw
