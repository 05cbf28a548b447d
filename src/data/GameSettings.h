#pragma once
// The game's tuning table: distances that decide what is visible, active or frozen, rewards and
// limits, the factors of the upgrade effects, and two stored control settings that no control
// reads yet.
#include <string>

namespace iw {

class GameSettings {
public:
    GameSettings() = delete;

    /// The player's enemy search radius; beyond it, in free roaming, other vehicles are frozen.
    static constexpr float visibilityDistance = 950.0f;
    /// The game camera's far clipping distance and the player's target choice in battles.
    static constexpr float battleVisibilityDistance = 950.0f;
    /// Torpedo range limit.
    static constexpr float freezeDistance = 1300.0f;
    /// Nearest and farthest distance from the player at which a spawn point is active.
    static constexpr float bornPositionMinFreezeDistance = 200.0f;
    static constexpr float bornPositionMaxFreezeDistance = 1050.0f;
    /// Coins for each of the player's torpedoes that hits a vehicle.
    static constexpr int torpedoHittingReward = 50;
    /// Share of explosion damage the player's vehicle takes.
    static constexpr float playerOwnDamageMultiplier = 0.35f;
    /// Share of a rocket's damage in online games.
    static constexpr float onlineDamageMultiplier = 0.3f;
    /// At most this many computer-controlled vehicles alive at once.
    static constexpr int maxCharactersCount = 5;

    /// Upgrade effects, each per full parameter (value 100): engine force × (1 + v × 0.5 / 100),
    /// turning × (1 + v × 0.2 / 100), own torpedo damage × (1 + strength × 0.5 / 100), damage of
    /// other torpedoes × (1 − strength × 0.25 / 100).
    static constexpr float engineDifference = 0.5f;
    static constexpr float controlsDifference = 0.2f;
    static constexpr float damageDifference = 0.5f;
    static constexpr float armoryDifference = 0.25f;

    enum class controlType { None = 0, Gyro = 1, LRButtons = 2, SWheel = 3 };

    /// The steering control type in use; None makes getControlType consult the store.
    static inline controlType currentControlTypeSetting = controlType::SWheel;

    /// The current setting; when it is None, the stored one, else LRButtons (which is then stored).
    static controlType getControlType();
    /// Remembers the type and stores its name under "ControlType".
    static void setControlType(controlType value);

    /// Control sensitivity, "sensitivity" in the store (default 0.7).
    static float sensitivity();
    /// A value of exactly 0 becomes minSensitivity, so that 0 can keep meaning "not read yet".
    static void setSensitivity(float value);

    /// A string preference by name ("" when absent).
    static void setPreference(const std::string& name, const std::string& value);
    static std::string getPreference(const std::string& name);

    static constexpr float defaultSensitivity = 0.7f;
    static constexpr float minSensitivity = 0.001f;

private:
    static inline float _sensitivity = 0.0f; // 0: not read yet
};

} // namespace iw
