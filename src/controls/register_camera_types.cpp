/*
 * Makes the camera components and the player's behaviour known to the component registry by name,
 * then gives the vehicles a factory for Human behaviour. Base types have to be registered before
 * the types built on them.
 */
#include "controls/register_camera_types.h"

#include "behaviours/HumanBehaviourScript.h"
#include "behaviours/register_behaviours_types.h"
#include "controls/CameraZoom.h"
#include "controls/FirstPersonSimpleCamera.h"
#include "controls/FreeCameraSwitch.h"
#include "controls/LevelOrbitCamera.h"
#include "controls/ShipCameraScript.h"
#include "controls/SmoothFollow.h"
#include "controls/VehicleViewConfig.h"
#include "platform/engine.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
// A camera that ran before the other components in a hook could show the vehicle where it was a
// frame ago.
constexpr int kCameraOrder = 100;
}

void registerCameraTypes() {
    // The behaviour base first, so that the player's behaviour inherits its timed-call names.
    registerBehavioursTypes();
    ComponentRegistry::add<HumanBehaviourScript, AbstractBehaviourScript>("HumanBehaviourScript")
        .method("pauseAudio", &HumanBehaviourScript::pauseAudio);
    ComponentRegistry::add<ShipCameraScript>("ShipCameraScript").order(kCameraOrder);
    ComponentRegistry::add<CameraZoom>("CameraZoom").order(kCameraOrder);
    ComponentRegistry::add<SmoothFollow>("SmoothFollow").order(kCameraOrder);
    // Without the camera order, its start passes the mounts through setup before the cameras' own
    // hook in that phase.
    ComponentRegistry::add<VehicleViewConfig>("VehicleViewConfig");
    ComponentRegistry::add<LevelOrbitCamera>("LevelOrbitCamera").order(kCameraOrder);
    ComponentRegistry::add<FirstPersonSimpleCamera>("FirstPersonSimpleCamera")
        .order(kCameraOrder)
        .method("inWater", &FirstPersonSimpleCamera::inWater)
        .method("outOfWater", &FirstPersonSimpleCamera::outOfWater)
        .method("underWater", &FirstPersonSimpleCamera::underWater)
        .method("aboveWater", &FirstPersonSimpleCamera::aboveWater);
    ComponentRegistry::add<FreeCameraSwitch>("FreeCameraSwitch");
    // The lambda captures nothing, so it stays valid after this function returns. Each call adds
    // the component to the vehicle it is given and returns it as the base type.
    WaterVehicleScript::setBehaviourFactory(WaterVehicleScript::BehaviourType::Human,
                                            [](GameObject& vehicle) -> AbstractBehaviourScript* {
                                                return vehicle.addComponent<HumanBehaviourScript>();
                                            });
}

} // namespace iw
