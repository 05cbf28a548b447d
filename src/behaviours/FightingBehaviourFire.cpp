// The fighting behaviours' hands on the vehicle's weapons.
#include "behaviours/FightingBehaviourScript.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

void FightingBehaviourScript::orderGuns(bool shoot, const Vector3& aim) {
    (void)shoot;
    (void)aim;
}

void FightingBehaviourScript::fireTorpedo() {
    if (vehicleScript) (void)vehicleScript->weapons.currentWeaponName();
}

void FightingBehaviourScript::fireRocket() {}

} // namespace iw
