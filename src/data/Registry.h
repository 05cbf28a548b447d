#pragma once
// Values shared across scenes within one run (not persisted, apart from the selected vehicle's
// name): general values by name, and the player's and the camera's pose, written every frame by
// the player's behaviour and the vehicle camera and read by many others.
#include <map>
#include <string>

#include "platform/math.h"

namespace iw {

class Registry {
public:
    Registry() = delete;

    static inline std::map<std::string, int> integers;
    static inline std::map<std::string, float> floats;
    static inline std::map<std::string, std::string> strings;

    /// The player's vehicle pose, written after every frame's updates by the player's behaviour.
    static inline Vector3 playerCurrentPosition{0.0f, 0.0f, 0.0f};
    static inline Quaternion playerCurrentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// The vehicle camera's rotation, written every frame by the camera.
    static inline Quaternion cameraRotation{1.0f, 0.0f, 0.0f, 0.0f};

    /// Setters replace any value under the name; getters give 0 / 0 / "" when there is none.
    static void setInt(const std::string& name, int value);
    static void setFloat(const std::string& name, float value);
    static void setString(const std::string& name, const std::string& value);
    static int getInt(const std::string& name);
    static float getFloat(const std::string& name);
    static std::string getString(const std::string& name);

    /// Records the name of the vehicle the home screen shows (preference and registry string).
    static void setSelectedVehicle(const std::string& vehicleName);
    /// The name recorded by setSelectedVehicle in this run; "" when none.
    static std::string getSelectedVehicle();
};

} // namespace iw
