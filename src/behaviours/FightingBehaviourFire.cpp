// The fighting behaviours' hands on the vehicle's weapons: its guns and its release operations.
#include "behaviours/FightingBehaviourScript.h"
#include "vehicles/WaterVehicleScript.h"
#include "weapons/GunScript.h"

namespace iw {

void FightingBehaviourScript::orderGuns(bool shoot, const Vector3& aim) {
    if (!vehicleScript) return;
    for (const Ref<GunScript>& gun : vehicleScript->weapons.guns)
        if (GunScript* g = gun.get()) {
            g->shoot = shoot;
            g->targetPosition = aim;
        }
}

void FightingBehaviourScript::fireTorpedo() {
    if (WaterVehicleScript* v = vehicleScript.get()) v->releaseTorpedo(v->weapons.currentWeaponName());
}

void FightingBehaviourScript::fireRocket() {
    if (WaterVehicleScript* v = vehicleScript.get()) v->releaseRocket();
}

} // namespace iw
