#pragma once
// One entry of the vehicle catalogue: its prices and the player's progress on it (owned or not,
// parameter upgrades, weapon stocks). The progress lives in the preference store under keys that
// start with the vehicle's name; the caches mirror the store and re-read it while they hold their
// sentinel (0 for parameters, -1 for weapons).
#include <string>

namespace iw {

class Vehicle {
public:
    /// One upgradable parameter (engine, strength, armory or controls) with a value of 0..100.
    class Parameter {
    public:
        /// name = vehicleName + "_" + kind ("engine", "strength", "armory", "controls").
        Parameter(const std::string& vehicleName, const std::string& kind);

        /// The float key of the value above the base, and the prefix of the level key.
        std::string name;
        /// Value at level 0.
        float baseValue = 0.0f;
        /// Value gained per upgrade.
        float upgradeStep = 5.0f;
        /// Price of the first upgrade; each further level costs 1.2 times the previous one.
        int upgradePrice = 1;

        float value();
        /// Clamps to 0..100 and stores; writing 0 keeps the stored value.
        void setValue(float v);
        /// Upgrades bought.
        int level();
        void setLevel(int value);
        /// The integer part of 1.2^level × upgradePrice, in single precision.
        int getCurrentUpgradePrice();
        /// Buys one step when the value is below 100 and the player has the price; false otherwise,
        /// and then nothing changes.
        bool upgrade();

        static constexpr float maxValue = 100.0f;

    private:
        float _value = 0.0f; // 0: not read yet
        int _level = 0;      // 0: not read yet
    };

    /// One weapon of the vehicle: unlocked or not, and its ammunition stock.
    class Weapon {
    public:
        enum class Type { Gun = 0, Rocket = 1, Torpedo = 2, SelfGuidedTorpedo = 3, ControlledTorpedo = 4 };

        /// name = vehicleName + "_" + the type's name (Cruiser_Gun, Cruiser_SelfGuidedTorpedo).
        Weapon(const std::string& vehicleName, Type type);

        /// The int key of the stock, and the prefix of the enabled key.
        std::string name;
        /// Coins per ammunition pack.
        int buyPrice = 1;
        /// Shots per ammunition pack.
        int buyCount = 1;
        /// Coins to unlock the weapon.
        int enablePrice = 10;
        Type weaponType;

        int count();
        void setCount(int value);
        /// Always answered from the store.
        bool enabled();
        void setEnabled(bool value);
        /// Unlocks the weapon with a fresh stock of enabledStock shots (overwriting any stock);
        /// false when already enabled or too expensive.
        bool enable();
        /// Buys one pack; false when the weapon is not enabled or too expensive.
        bool buy();

        /// The stock a weapon gets when it is unlocked.
        static constexpr int enabledStock = 10;

        /// "Gun", "Rocket", "Torpedo", "SelfGuidedTorpedo", "ControlledTorpedo".
        static const char* typeName(Type type);

    private:
        int _count = -1;   // -1: not read yet
        int _enabled = -1; // -1: not read yet
    };

    Vehicle(int id, const std::string& name);
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    /// Catalogue index (0..7).
    int id;
    /// Also the template name ("PlayerShips/" + name) and the prefix of every key of this vehicle.
    std::string name;
    int price = 0;
    /// Base of the coin reward for distance sailed in free roaming.
    int pastDistanceReward = 0;
    /// Fraction of the camera's zoom range this vehicle may use.
    float zoomDistance = 0.5f;
    /// Reported when a battle is won with this vehicle.
    std::string achievementName;
    // Descriptive stats that nothing reads.
    float weaponStrength = 0.0f;
    float speed = 0.0f;
    float maxDepth = 0.0f;
    float health = 0.0f;
    float fireSpeed = 0.5f;
    float fireDistance = 0.5f;

    Parameter engine;
    Parameter strength;
    Parameter armory;
    Parameter controls;

    Weapon gun;
    Weapon rocket;
    Weapon selfGuidedTorpedo;
    Weapon torpedo;

    bool isBought() const;
    void setIsBought(bool value);
    void forceSetBought();
    /// Buys the vehicle; false (nothing spent) when it is owned already or too expensive.
    bool buy();
};

} // namespace iw
