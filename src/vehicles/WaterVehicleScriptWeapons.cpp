// The weapon record of WaterVehicleScript: its fields, gun set-up, difficulty scaling and the
// computer's torpedo sequence.
#include <algorithm>
#include <utility>

#include "platform/random.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {
constexpr float percentToIndex = 0.1f;
} // namespace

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

WaterVehicleScript::Weapons::GunOrders& WaterVehicleScript::Weapons::gunOrders() {
    static GunOrders orders;
    return orders;
}

void WaterVehicleScript::Weapons::initGuns(const std::string& tag) {
    const GunOrders& orders = gunOrders();
    if (!orders.setup) return;
    const bool playerMode = tag == "Player";
    const bool singleGun = guns.size() == 1;
    for (auto& gun : guns)
        if (gun) orders.setup(*gun, playerMode, singleGun);
}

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
    std::reverse(weaponList.begin(), weaponList.end());
    return name;
}

void WaterVehicleScript::Weapons::disableWeapons() {
    const GunOrders& orders = gunOrders();
    if (!orders.stop) return;
    for (auto& gun : guns)
        if (gun) orders.stop(*gun);
}

} // namespace iw
