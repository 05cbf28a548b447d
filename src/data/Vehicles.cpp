/*
 * Builds the vehicle catalogue from a static table and finds entries by index or name. The
 * constructor claims the first-setup marker, turns each row into a Vehicle, adds the gifts only
 * when the marker was new, and then numbers the entries in insertion order. Prices and descriptive
 * values live in memory and are filled in again on each run, while ownership, weapon stocks and
 * enabled flags go to the preference store. A lookup by index goes through the name, so the names
 * in the table must be unique.
 */
#include "data/Vehicles.h"

#include <optional>
#include <vector>

#include "platform/prefs.h"

namespace iw {

namespace {

using WeaponType = Vehicle::Weapon::Type;

const std::string firstSetupKey = "is_vehicle_first_setup";
const std::string notInstalled = "not_installed";
const std::string installed = "installed";

// Every entry shares these.
constexpr float catalogueWeaponStrength = 0.1f;
constexpr float catalogueSpeed = 1.0f;
constexpr float catalogueBaseValue = 0.0f;

struct WeaponPrices {
    int buyPrice;
    int buyCount;
    std::optional<int> enablePrice; // none: the weapon's default
};

struct Gift {
    WeaponType weapon;
    int count;
};

// Rows are filled by position, so moving or inserting a field shifts the values after it. Note
// that torpedo comes before selfGuidedTorpedo here, the reverse of their order in Vehicle.
struct CatalogueRow {
    const char* name;
    int price;
    int pastDistanceReward;
    float zoomDistance;
    float fireSpeed;
    float fireDistance;
    int upgradePrice;
    const char* achievementName;
    bool alwaysOwned;
    WeaponPrices gun, rocket, torpedo, selfGuidedTorpedo;
    std::vector<Gift> gifts; // granted on the first setup only
};

// The position of a row is the vehicle's catalogue index, which the profile stores as the selected
// vehicle, and the name is the prefix of its stored keys. Reordering or renaming rows therefore
// changes what existing saves refer to; new rows belong at the end.
const std::vector<CatalogueRow>& catalogue() {
    using W = WeaponType;
    // Weapon prices are buy price, pack size, enable price (none: the default).
    // clang-format off
    static const std::vector<CatalogueRow> rows = {
        {"Cruiser", 0, 30, 0.7f, 0.75f, 0.3f, 1000, "achievement_cruiser_captain", true,
         {10, 10, {}}, {100, 1, 5000}, {50, 10, 2000}, {100, 10, 3500},
         {{W::Gun, 100}, {W::SelfGuidedTorpedo, 5}}},
        {"Destroyer", 25000, 50, 1.0f, 0.85f, 0.6f, 1500, "achievement_destroyer_captain", true,
         {5, 10, {}}, {100, 1, 3000}, {40, 10, 5000}, {70, 10, 4000},
         {{W::Gun, 10}, {W::Rocket, 2}}},
        {"Helicopter Carrier", 50000, 70, 1.0f, 0.85f, 0.6f, 1500, "achievement_helicopter_carrier_captain", false,
         {15, 10, 3000}, {150, 1, 7000}, {70, 10, 6000}, {100, 10, 4000},
         {{W::SelfGuidedTorpedo, 10}, {W::Torpedo, 10}}},
        {"Metal Shark", 70000, 80, 1.0f, 0.0001f, 0.8f, 2500, "achievement_metal_shark_captain", false,
         {1, 10, 1500}, {2000, 1, 50000}, {100, 10, 4000}, {150, 10, 4000},
         {{W::Gun, 100}}},
        {"USS Freedom", 100000, 80, 1.0f, 0.85f, 0.8f, 4000, "achievement_uss_freedom_captain", false,
         {20, 10, 4000}, {300, 1, 8000}, {200, 10, 5000}, {300, 10, 5000},
         {{W::SelfGuidedTorpedo, 10}}},
        {"Phoebe 2020", 150000, 80, 1.0f, 0.85f, 0.8f, 4000, "achievement_phoebe_2020_captain", false,
         {20, 10, 4000}, {300, 1, 8000}, {200, 10, 5000}, {300, 10, 5000},
         {{W::Rocket, 10}}},
        {"Poseidon S1", 200000, 80, 1.0f, 0.85f, 0.8f, 5000, "achievement_poseidon_s1_captain", false,
         {20, 10, 4000}, {300, 1, 8000}, {200, 10, 5000}, {300, 10, 5000},
         {{W::Torpedo, 10}}},
        {"Corvette", 250000, 80, 1.0f, 0.85f, 0.8f, 5000, "achievement_corvette", false,
         {20, 10, 4000}, {300, 1, 8000}, {200, 10, 5000}, {300, 10, 5000},
         {{W::Torpedo, 10}}},
    };
    // clang-format on
    return rows;
}

/// Reads the first-setup marker and marks the installation as set up; true on the first build.
bool takeFirstSetup() {
    // An absent marker reads as not_installed through the default, so a new installation needs no
    // earlier write. Any other text counts as set up.
    if (PlayerPrefs::getString(firstSetupKey, notInstalled) != notInstalled) return false;
    PlayerPrefs::setString(firstSetupKey, installed);
    return true;
}

Vehicle::Weapon& weaponOf(Vehicle& vehicle, WeaponType type) {
    switch (type) {
    case WeaponType::Rocket:
        return vehicle.rocket;
    case WeaponType::Torpedo:
        return vehicle.torpedo;
    case WeaponType::SelfGuidedTorpedo:
        return vehicle.selfGuidedTorpedo;
    default:
        return vehicle.gun;
    }
}

void setPrices(Vehicle::Weapon& weapon, const WeaponPrices& prices) {
    weapon.buyPrice = prices.buyPrice;
    weapon.buyCount = prices.buyCount;
    // Without a price the weapon keeps the enablePrice of 10 it was constructed with, as the guns
    // of Cruiser and Destroyer do.
    if (prices.enablePrice) weapon.enablePrice = *prices.enablePrice;
}

void setUpgradePrices(Vehicle& vehicle, int upgradePrice) {
    for (Vehicle::Parameter* parameter :
         {&vehicle.engine, &vehicle.strength, &vehicle.armory, &vehicle.controls}) {
        // The base has to be in place before the first call of value(), which caches the sum of
        // the stored part and the base.
        parameter->baseValue = catalogueBaseValue;
        parameter->upgradePrice = upgradePrice;
    }
}

// Gifts cost no coins and replace the stock instead of adding to it. On a first setup the Cruiser
// starts with 100 gun shots and 5 self-guided torpedoes, both weapons enabled.
void applyGifts(Vehicle& vehicle, const std::vector<Gift>& gifts) {
    for (const Gift& gift : gifts) {
        Vehicle::Weapon& weapon = weaponOf(vehicle, gift.weapon);
        weapon.setEnabled(true);
        weapon.setCount(gift.count);
    }
}

std::unique_ptr<Vehicle> makeEntry(int index, const CatalogueRow& row, bool firstSetup) {
    auto vehicle = std::make_unique<Vehicle>(index, row.name);
    vehicle->weaponStrength = catalogueWeaponStrength;
    vehicle->speed = catalogueSpeed;
    vehicle->pastDistanceReward = row.pastDistanceReward;
    vehicle->price = row.price;
    // Written on each build, not only on the first setup. The Destroyer is owned this way despite
    // its price of 25000, since buy() refuses a vehicle that is already owned.
    if (row.alwaysOwned) vehicle->setIsBought(true);
    setUpgradePrices(*vehicle, row.upgradePrice);
    vehicle->fireSpeed = row.fireSpeed;
    vehicle->fireDistance = row.fireDistance;
    vehicle->zoomDistance = row.zoomDistance;
    setPrices(vehicle->gun, row.gun);
    setPrices(vehicle->rocket, row.rocket);
    setPrices(vehicle->torpedo, row.torpedo);
    setPrices(vehicle->selfGuidedTorpedo, row.selfGuidedTorpedo);
    if (firstSetup) applyGifts(*vehicle, row.gifts);
    vehicle->achievementName = row.achievementName;
    return vehicle;
}

} // namespace

Vehicles& Vehicles::instance() {
    // The object is not deleted at exit, so entries obtained from it can still be used while other
    // static objects are being destroyed.
    static Vehicles* const vehicles = new Vehicles();
    return *vehicles;
}

Vehicles::Vehicles() {
    // The marker and the starting gifts are stored together: a kill in between would otherwise
    // leave the installation marked as set up without its ammunition.
    PlayerPrefs::Batch firstSetupTogether;
    // Asked once for the whole catalogue: the call also sets the marker, so asking for each row
    // would give gifts to the first row alone.
    const bool firstSetup = takeFirstSetup();
    const std::vector<CatalogueRow>& rows = catalogue();
    for (std::size_t i = 0; i < rows.size(); ++i)
        add(makeEntry(static_cast<int>(i), rows[i], firstSetup));
    numberEntries();
}

void Vehicles::add(std::unique_ptr<Vehicle> vehicle) {
    std::string name = vehicle->name;
    vehicles.emplace_back(std::move(name), std::move(vehicle));
}

void Vehicles::numberEntries() {
    int index = 0;
    for (const auto& entry : vehicles)
        vehicleNameMap[index++] = entry.first;
}

Vehicle* Vehicles::getByIndex(int index) {
    // find instead of operator[], so an unknown or negative index gives null without adding an
    // empty name to the map.
    const auto name = vehicleNameMap.find(index);
    if (name == vehicleNameMap.end()) return nullptr;
    return getByName(name->second);
}

Vehicle* Vehicles::getByName(const std::string& name) {
    // A linear search with an exact, case-sensitive comparison; the pointer returned stays owned
    // by the catalogue.
    for (const auto& entry : vehicles) {
        if (entry.first == name) return entry.second.get();
    }
    return nullptr;
}

int Vehicles::vehicleCount() const { return static_cast<int>(vehicles.size()); }

bool Vehicles::isKeyExist(const std::string& name) const {
    for (const auto& entry : vehicles) {
        if (entry.first == name) return true;
    }
    return false;
}

} // namespace iw
