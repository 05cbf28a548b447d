/*
 * Hands the vehicle's camera mounts to the game camera once at start, so the four fields visited
 * below must be filled before the first frame; a vehicle without the player's tag drops this
 * component and leaves the camera alone.
 */
#include "controls/VehicleViewConfig.h"

#include "controls/ShipCameraScript.h"
#include "platform/fields.h"

namespace iw {

void VehicleViewConfig::start() {
    if (!compareTag(playerTag)) {
        Object::destroy(this);
        return;
    }
    // A scene without the game camera keeps its own view.
    if (ShipCameraScript* camera = ShipCameraScript::instance.get())
        camera->setup(cameraDefaultPosition, cameraZoomPosition, defaultUnderWaterPosition,
                      onWaterMaxVerticalTurn);
}

void VehicleViewConfig::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("onWaterMaxVerticalTurn", onWaterMaxVerticalTurn);
    v.field("cameraDefaultPosition", cameraDefaultPosition);
    v.field("cameraZoomPosition", cameraZoomPosition);
    v.field("defaultUnderWaterPosition", defaultUnderWaterPosition);
}

} // namespace iw
