#pragma once
// A spawn point: a box in the scene that creates computer vehicles of one side from its templates
// at a random cadence, within its own cap and the game's global cap (a fixed number of computer
// vehicles in free roaming, the chosen team sizes in a battle). Outside a battle it only works
// while the player is within a ring of distances around it, so vehicles appear near the player but
// out of sight. It registers each vehicle with the battle manager and reports its end.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class WaterVehicleScript;

class BornScript : public Component {
public:
    enum class VehicleType { ENEMY = 0, FRIEND = 1, NEUTRAL = 2 };

    /// What the spawn points of this run have done, by side (for the run's report).
    struct Tally {
        std::array<int, 3> created{};
        /// Removed for any reason, destroyed in combat included.
        std::array<int, 3> removed{};
        /// Removed because they were destroyed in combat.
        std::array<int, 3> destroyed{};
        /// The most computer vehicles from spawn points alive at once.
        int mostAlive = 0;
        int alive = 0;
    };

    /// The side of the vehicles it creates. Set in the scene.
    VehicleType vehicleType = VehicleType::ENEMY;
    /// The vehicle templates; one is picked at random for each vehicle. Set in the scene.
    std::vector<const Template*> characters;
    /// Cap on this spawn point's vehicles alive at once; 0 or less: no cap.
    int maxCharactersOnScene = 5;
    /// Range (min, max) of the delay between two spawn attempts, in seconds. Set in the scene.
    Vector2 bornFrequency{3.0f, 10.0f};
    /// Half-ranges (x, z) of the random offset; the box's full sizes, taken when enabled.
    Vector2 bornRadius{0.0f, 0.0f};
    /// This spawn point's vehicles created and not yet removed.
    int charactersOnScene = 0;
    /// Its position, taken when enabled.
    Vector3 thisPosition{0.0f, 0.0f, 0.0f};
    /// Copies of charactersOnScene and of the game's live count, refreshed at each attempt; not read.
    int ownVehicles = 0;
    int allVehicles = 0;

    void visitFields(FieldVisitor& v) override;
    /// Takes its position and box, and schedules the first attempt.
    void onEnable() override;

    /// Timed call "invokedUpdate": one spawn attempt, then the next one is scheduled.
    void invokedUpdate();
    /// Creates one vehicle; false (logged) when the spawn point or the template cannot.
    bool createCharacter();
    /// A vehicle this spawn point created was destroyed (in combat when `destroyed`) or removed.
    void characterRemovedEvent(WaterVehicleScript& vehicleScript, bool destroyed);

    /// Seconds until the next attempt: a draw in bornFrequency, clamped to [3, 100].
    float getBornFrequency() const;
    bool isLocalLimitPassed() const;
    bool isGlobalLimitPassed() const;
    bool isBornPositionInActiveDistance() const;
    /// Always true; not called.
    bool wasLastRobotLeft() const { return true; }
    /// Puts every descendant of parent on newLayer.
    static void changeChildrenLayer(int newLayer, Transform* parent);

    /// "Enemy", "Friend", "Neutral".
    static const char* sideName(VehicleType type);
    static const Tally& tally();
    /// Called when a game starts.
    static void resetTally();
    /// Installs the vehicle core's call back into spawn points.
    static void installRemovalHandler();

    static constexpr float minBornDelay = 3.0f;
    static constexpr float maxBornDelay = 100.0f;
    /// Vehicles appear this high above the spawn point.
    static constexpr float bornHeight = 0.6f;

private:
    /// False (logged once) when the spawn point has no templates or no box to spawn in.
    bool canSpawn();
    void countCreated();
    void countRemoved(bool destroyed);

    bool _reported = false;
    /// Templates without a vehicle component already logged.
    std::set<const Template*> _templatesReported;
    static Tally& mutableTally();
};

} // namespace iw
