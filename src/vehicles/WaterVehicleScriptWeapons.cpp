// The weapon record of WaterVehicleScript: its fields, gun set-up, difficulty scaling and the
// computer's torpedo sequence.
#include <algorithm>
#include <utility>

#include "platform/random.h"
#include "vehicles/WaterVehicleScript.h"
#include "weapons/GunScript.h"

namespace iw {

namespace {
// Turns a percentage into a position among the ten slots of the sequence.
constexpr float percentToIndex = 0.1f;
} // namespace

// The pending weaponList is left out: it is working state that currentWeaponName fills on demand.
void WaterVehicleScript::Weapons::visitFields(FieldVisitor& v) {
    v.field("torpedoGateways", torpedoGateways);
    v.field("rocketGetway", rocketGetway);
    v.field("torpedoLoadingInterval", torpedoLoadingInterval);
    v.field("rocketLoadingInterval", rocketLoadingInterval);
    v.field("gunLoadingInterval", gunLoadingInterval);
    v.field("gunDamage", gunDamage);
    v.field("torpedoDamage", torpedoDamage);
    v.field("smartTorpedoDamage", smartTorpedoDamage);
    v.field("rocketDamage", rocketDamage);
    v.field("gunShootingError", gunShootingError);
    v.field("defaultTorpedoName", defaultTorpedoName);
    v.field("smartTorpedoName", smartTorpedoName);
    v.field("smartTorpedoPercent", smartTorpedoPercent);
    v.field("torpedoScaleMultiplier", torpedoScaleMultiplier);
    v.field("rocketScaleMultiplier", rocketScaleMultiplier);
    v.field("guns", guns);
}

void WaterVehicleScript::Weapons::initGuns(const std::string& tag) {
    const GunScript::Mode mode = tag == "Player" ? GunScript::Mode::Player : GunScript::Mode::Robot;
    // A vehicle with several guns has no main gun unless its template marks one.
    const bool singleGun = guns.size() == 1;
    // Empty slots are skipped but still count towards the list's size, so one gun beside an empty
    // slot is not made the main gun. The flag is only ever set here, never cleared.
    for (auto& gun : guns) {
        if (!gun) continue;
        gun->mode = mode;
        if (singleGun) gun->isMainGun = true;
    }
}

// At 1.6 an interval of 1 becomes 0.625 and a damage of 100 becomes 160. The value must not be
// zero, and a second call would compound with the first.
void WaterVehicleScript::Weapons::setDifficulty(float value) {
    torpedoLoadingInterval /= value;
    rocketLoadingInterval /= value;
    gunLoadingInterval /= value;
    gunDamage *= value;
    torpedoDamage *= value;
    smartTorpedoDamage *= value;
    rocketDamage *= value;
}

void WaterVehicleScript::Weapons::createWeaponList() {
    const float p = smartTorpedoPercent * percentToIndex;
    weaponList.clear();
    // The default 15 percent gives p = 1.5, so slots 0 and 1 get the self-guided name and the
    // other eight the default one. The swaps below then scatter them.
    for (int i = 0; i < weaponListLength; ++i)
        weaponList.push_back(p >= static_cast<float>(i) ? smartTorpedoName : defaultTorpedoName);
    for (int i = 0; i < weaponListLength; ++i) {
        const int j = Random::range(0, weaponListLength);
        std::swap(weaponList[i], weaponList[j]);
    }
}

std::string WaterVehicleScript::Weapons::currentWeaponName() {
    if (weaponList.empty()) createWeaponList();
    std::string name = std::move(weaponList.back());
    weaponList.pop_back();
    // Reversing after each removal brings the other end to the back: a, b, c, d is handed out as
    // d, a, c, b.
    std::reverse(weaponList.begin(), weaponList.end());
    return name;
}

void WaterVehicleScript::Weapons::disableWeapons() {
    // Clears the firing flag only; the gun components stay enabled.
    for (auto& gun : guns)
        if (gun) gun->shoot = false;
}

} // namespace iw
