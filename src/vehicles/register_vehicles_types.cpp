/*
 * Ties the vehicle component classes to the string names they are registered under, together with
 * their base classes, the methods that can be called by name and, for two visual components, their
 * place in the frame. Base classes are registered ahead of the classes that derive from them.
 */
#include "vehicles/register_vehicles_types.h"

#include "platform/engine.h"
#include "vehicles/AbstractWaterObjectScript.h"
#include "vehicles/ShipScript.h"
#include "vehicles/SubmergedEffect.h"
#include "vehicles/WaterParticles.h"
#include "vehicles/WakeEffect.h"
#include "vehicles/SubmarineScript.h"
#include "vehicles/VehicleStats.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
constexpr int kAfterCamerasOrder = 110;
}

void registerVehiclesTypes() {
    ComponentRegistry::add<AbstractWaterObjectScript>("AbstractWaterObjectScript");
    // The string is separate from the C++ method name, so renaming the method must leave it alone
    // for calls by name to keep working.
    ComponentRegistry::add<WaterVehicleScript, AbstractWaterObjectScript>("WaterVehicleScript")
        .method("doDestroy", &WaterVehicleScript::doDestroy);
    ComponentRegistry::add<ShipScript, WaterVehicleScript>("ShipScript")
        .method("checkPosition", &ShipScript::checkPosition)
        .routine("setLabel", &ShipScript::setLabel);
    ComponentRegistry::add<SubmarineScript, WaterVehicleScript>("SubmarineScript");
    ComponentRegistry::add<VehicleStats>("VehicleStats");
    // After the cameras (order 100): the look follows where the camera is drawn from this frame.
    ComponentRegistry::add<SubmergedEffect>("SubmergedEffect").order(kAfterCamerasOrder);
    ComponentRegistry::add<WaterParticles>("WaterParticles").order(kAfterCamerasOrder);
    ComponentRegistry::add<WakeEffect>("WakeEffect");
}

} // namespace iw
