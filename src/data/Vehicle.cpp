/*
 * Carries out the upgrades and purchases of one vehicle and keeps the results in the preference
 * store. Parameter values, levels and weapon counts are read from the store while their cache
 * holds its sentinel, and their setters write cache and store together. Each purchase first checks
 * the state of the item and the player's coins, because spendCoins does not check the balance
 * itself, and then changes the item and takes the price. The keys begin with the vehicle's name,
 * so renaming a vehicle detaches its saved progress.
 */
#include "data/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "data/PlayerModel.h"
#include "platform/math.h"
#include "platform/prefs.h"

namespace iw {

namespace {

const std::string levelSuffix = "_level";
const std::string enabledSuffix = "_enabled";
const std::string boughtSuffix = "_is_vehicle_bought";
constexpr float upgradePriceGrowth = 1.2f;

} // namespace

// ---- Parameter ----

Vehicle::Parameter::Parameter(const std::string& vehicleName, const std::string& kind)
    : name(vehicleName + "_" + kind) {}

float Vehicle::Parameter::value() {
    // The store holds only the part above baseValue, so baseValue must be set before the first
    // read. With base 0 and nothing stored the sum is 0, and the store is asked again on the next
    // call.
    if (_value == 0.0f) _value = PlayerPrefs::getFloat(name, 0.0f) + baseValue;
    return _value;
}

void Vehicle::Parameter::setValue(float v) {
    _value = Mathf::clamp(v, 0.0f, maxValue);
    // 0 is the cache's "not read yet": fall back to what is stored rather than storing 0.
    if (_value == 0.0f) _value = PlayerPrefs::getFloat(name, 0.0f) + baseValue;
    PlayerPrefs::setFloat(name, _value - baseValue);
}

int Vehicle::Parameter::level() {
    if (_level == 0) _level = PlayerPrefs::getInt(name + levelSuffix, 0);
    return _level;
}

void Vehicle::Parameter::setLevel(int value) {
    _level = std::max(value, 0);
    PlayerPrefs::setInt(name + levelSuffix, _level);
}

int Vehicle::Parameter::getCurrentUpgradePrice() {
    // Single precision throughout: the prices the market shows depend on it (2073, not 2074).
    const float factor = std::pow(upgradePriceGrowth, static_cast<float>(level()));
    // The cast drops the fraction: with upgradePrice 1000, level 0 costs 1000, level 1 costs 1200
    // and level 4 costs 2073, from 2073.6.
    return static_cast<int>(factor * static_cast<float>(upgradePrice));
}

bool Vehicle::Parameter::upgrade() {
    // Taken before setLevel raises the level; computed afterwards it would be the price of the
    // following step.
    const int price = getCurrentUpgradePrice();
    PlayerModel& profile = PlayerModel::instance();
    // The negated comparison also refuses a value that is not a number.
    if (!(value() < maxValue) || profile.coins() < price) return false;
    // setValue clamps, so a step from 98 ends at 100 and still costs the full price.
    setValue(value() + upgradeStep);
    profile.spendCoins(price);
    setLevel(level() + 1);
    return true;
}

// ---- Weapon ----

const char* Vehicle::Weapon::typeName(Type type) {
    switch (type) {
    case Type::Gun:
        return "Gun";
    case Type::Rocket:
        return "Rocket";
    case Type::Torpedo:
        return "Torpedo";
    case Type::SelfGuidedTorpedo:
        return "SelfGuidedTorpedo";
    case Type::ControlledTorpedo:
        return "ControlledTorpedo";
    }
    return "";
}

Vehicle::Weapon::Weapon(const std::string& vehicleName, Type type)
    : name(vehicleName + "_" + typeName(type)), weaponType(type) {}

int Vehicle::Weapon::count() {
    // An empty stock is a real count, which is why the sentinel here is -1 and not 0.
    if (_count == -1) _count = PlayerPrefs::getInt(name, 0);
    return _count;
}

void Vehicle::Weapon::setCount(int value) {
    _count = value;
    PlayerPrefs::setInt(name, value);
}

bool Vehicle::Weapon::enabled() {
    const int stored = PlayerPrefs::getInt(name + enabledSuffix, 0);
    if (_enabled == -1) _enabled = stored;
    return stored == 1;
}

void Vehicle::Weapon::setEnabled(bool value) {
    _enabled = value ? 1 : 0;
    PlayerPrefs::setInt(name + enabledSuffix, _enabled);
}

bool Vehicle::Weapon::enable() {
    PlayerModel& profile = PlayerModel::instance();
    if (enabled() || profile.coins() < enablePrice) return false;
    setEnabled(true);
    setCount(enabledStock);
    profile.spendCoins(enablePrice);
    return true;
}

bool Vehicle::Weapon::buy() {
    PlayerModel& profile = PlayerModel::instance();
    if (!enabled() || profile.coins() < buyPrice) return false;
    setCount(count() + buyCount);
    profile.spendCoins(buyPrice);
    return true;
}

// ---- Vehicle ----

Vehicle::Vehicle(int id_, const std::string& name_)
    : id(id_), name(name_), engine(name_, "engine"), strength(name_, "strength"), armory(name_, "armory"),
      controls(name_, "controls"), gun(name_, Weapon::Type::Gun), rocket(name_, Weapon::Type::Rocket),
      selfGuidedTorpedo(name_, Weapon::Type::SelfGuidedTorpedo), torpedo(name_, Weapon::Type::Torpedo) {}

bool Vehicle::isBought() const { return PlayerPrefs::getInt(name + boughtSuffix, 0) == 1; }
void Vehicle::setIsBought(bool value) { PlayerPrefs::setInt(name + boughtSuffix, value ? 1 : 0); }
void Vehicle::forceSetBought() { setIsBought(true); }

bool Vehicle::buy() {
    PlayerModel& profile = PlayerModel::instance();
    if (isBought() || profile.coins() < price) return false;
    profile.spendCoins(price);
    setIsBought(true);
    return true;
}

} // namespace iw
