/*
 * Keeps named values in static maps for the length of one run and sends the selected vehicle's
 * name to the preference store as well, while getSelectedVehicle answers from the map alone.
 */
#include "data/Registry.h"

#include "platform/prefs.h"

namespace iw {

namespace {

const std::string selectedVehicleKey = "Memory_SelectedVehicleName";
const std::string selectedVehicleName = "SelectedVehicleName";

// Searches without inserting, which operator[] would do, so asking for an unknown name leaves the
// map as it was; the result is then a value-initialized 0 or empty string.
template <class Map> typename Map::mapped_type valueOr(const Map& map, const std::string& name) {
    const auto it = map.find(name);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

} // namespace

void Registry::setInt(const std::string& name, int value) { integers[name] = value; }
void Registry::setFloat(const std::string& name, float value) { floats[name] = value; }
void Registry::setString(const std::string& name, const std::string& value) { strings[name] = value; }
int Registry::getInt(const std::string& name) { return valueOr(integers, name); }
float Registry::getFloat(const std::string& name) { return valueOr(floats, name); }
std::string Registry::getString(const std::string& name) { return valueOr(strings, name); }

void Registry::setSelectedVehicle(const std::string& vehicleName) {
    PlayerPrefs::setString(selectedVehicleKey, vehicleName);
    setString(selectedVehicleName, vehicleName);
}

std::string Registry::getSelectedVehicle() { return getString(selectedVehicleName); }

} // namespace iw
