#pragma once
// The player's persistent profile: coins, rank, distance sailed, kill counters, the selected
// vehicle, the pose saved in free roaming, nickname, flag and the first-installation date. Every
// value lives in the preference store under a fixed key; coins, the selected vehicle and the
// distance are also cached, with a sentinel (-1, or 0 for the distance) that means "read the store".
#include <string>

#include "platform/math.h"
#include "platform/text.h"

namespace iw {

class Sprite;

class PlayerModel {
public:
    /// The profile shared by every scene, created on the first call and never destroyed.
    static PlayerModel& instance();

    /// Creates a profile over the installed preference store and records the first-installation
    /// date when the store has none. The game reaches its one profile through instance(); a second
    /// object over the same store behaves like the profile of a restarted program.
    PlayerModel();
    PlayerModel(const PlayerModel&) = delete;
    PlayerModel& operator=(const PlayerModel&) = delete;

    int coins();
    void setCoins(int value);
    /// No balance check: callers that must not overdraw compare coins() with the price first.
    void spendCoins(int value);
    void earnCoins(int value);

    int rank();
    void setRank(int value);
    void increaseRank(int value);

    /// The catalogue index of the vehicle the player sails.
    int selectedVehicleId();
    void setSelectedVehicleId(int value);

    /// Distance sailed in free roaming, in units of distanceUnit world units.
    float distance();
    void setDistance(float value);
    /// Adds a distance given in world units.
    void increaseDistance(float worldUnits);

    int ships();
    void setShips(int value);
    void increaseShips(int value);
    int submarins();
    void setSubmarins(int value);
    void increaseSubmarins(int value);
    int castles();
    void setCastles(int value);
    void increaseCastles(int value);

    /// The first-installation date; the earliest date when it is missing or does not parse.
    DateTime getInstallDate();

    /// The saved free-roaming position; the zero vector means none is saved.
    Vector3 position();
    void setPosition(const Vector3& value);
    /// The saved free-roaming rotation; (0, 0, 0, 0), not the identity, when the text is malformed.
    Quaternion rotation();
    void setRotation(const Quaternion& value);

    std::string nickName();
    void setNickName(const std::string& value);
    int flagIndex();
    void setFlagIndex(int value);
    std::string flag();
    /// Stores the flag name; the open profile card (ProfileSettingsScript) shows it at once.
    void setFlag(const std::string& value);
    /// The picture "Flags/" + flag(); null when there is no such sprite.
    const Sprite* flagSprite();

    /// World units per distance unit.
    static constexpr float distanceUnit = 500.0f;

private:
    void recordFirstInstallation();

    int _coins = -1;
    int _selectedVehicleId = -1;
    float _distance = 0.0f;
    bool _distanceRead = false;
};

} // namespace iw
