#pragma once
// The catalogue of the eight vehicles the player can own, built in code in a fixed order. The
// first build on a new installation also grants the starting ammunition.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/Vehicle.h"

namespace iw {

class Vehicles {
public:
    /// Entries by vehicle name, in insertion order (index order).
    using VehicleMap = std::vector<std::pair<std::string, std::unique_ptr<Vehicle>>>;

    /// The catalogue shared by every scene, built on the first call and never rebuilt.
    static Vehicles& instance();

    /// Builds the catalogue over the installed preference store (writing the always-owned flags and,
    /// on the first setup, the gifts). The game uses instance(); a second object over the same store
    /// behaves like the catalogue of a restarted program.
    Vehicles();
    Vehicles(const Vehicles&) = delete;
    Vehicles& operator=(const Vehicles&) = delete;

    /// The entry at a catalogue index; null when there is none.
    Vehicle* getByIndex(int index);
    /// The entry of that name; null when there is none.
    Vehicle* getByName(const std::string& name);
    int vehicleCount() const;
    bool isKeyExist(const std::string& name) const;
    const VehicleMap& getLevels() const { return vehicles; }

private:
    void add(std::unique_ptr<Vehicle> vehicle);
    void numberEntries();

    VehicleMap vehicles;
    std::map<int, std::string> vehicleNameMap;
};

} // namespace iw
