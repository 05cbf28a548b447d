#pragma once
// The scene start of every game scene: readies the game state, waits for the online room in online
// games, brings the player's selected vehicle into the scene, marks it as the player's and places
// it where the kind of game says; in free roaming it saves the pose and counts the distance sailed
// once a second. Each game scene holds exactly one.
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class GameScript : public Component {
public:
    /// The player's vehicle position at the previous distance count.
    Vector3 lastPosition{0.0f, 0.0f, 0.0f};

    /// When created (before every other game component, by execution order): prepares the game
    /// state (GameManager::awakeGame).
    void awake() override;
    /// Before the first frame: starts the start routine.
    void start() override;
    /// Stops this component's routines (a start still waiting for the room).
    void onDisable() override;

    /// Brings the player's vehicle into the scene, marks it and places it. Logged and skipped when
    /// the vehicle's template or the start object the game kind needs is missing.
    void loadVehicle();
    /// Timed call, every second in free roaming: saves the player's pose in the profile and adds
    /// the distance sailed since the last call.
    void savePosition();

    static constexpr const char* templateFolder = "PlayerShips/";
    static constexpr const char* playerTag = "Player";
    static constexpr const char* playerLayer = "Player";
    static constexpr const char* firstStartName = "FirstStartPosition";
    static constexpr const char* battleStartName = "BattleStartPosition";
    static constexpr const char* onlineStartPrefix = "OnlineStartPosition";
    static constexpr int onlineStartCount = 19;
    /// Online players start within this many units (in x and in z) of their start object.
    static constexpr float onlineStartSpread = 7.5f;
    /// The height of the centre-of-mass marker of an upright vehicle at its start.
    static constexpr float startCenterOfMassHeight = 0.1f;
    static constexpr float savePositionInterval = 1.0f;

private:
    Routine startRoutine();
    /// The start pose for the current game kind; false when its start object is missing.
    bool startPose(float height, Vector3& position, Quaternion& rotation);
    static bool isReadyInRoom();
};

} // namespace iw
