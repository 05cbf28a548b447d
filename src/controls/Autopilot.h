#pragma once
// A bot that plays the local player's vehicle the way a person would: through fingers on the
// on-screen controls. It holds the throttle forward, steers the yoke towards a wandering goal
// while it keeps clear of land (rays against "Terrain" and the barriers ahead), backs off when it
// has run aground, and now and then looks around with the look pad. When an enemy is in reach it
// fights: it closes in and circles the enemy, turns the view onto it with the look pad and taps
// the HUD's fire buttons that are shown and have ammunition. It reads the scene (the vehicle's and
// the enemies' poses, the camera, the HUD's buttons and counters, ray queries) and never calls
// game code.
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class VirtualTouches;

class Autopilot {
public:
    explicit Autopilot(unsigned seed = 1);

    /// Works the controls for one frame; `deltaTime` is the frame's game time (0 while paused).
    void update(float deltaTime, VirtualTouches& touches);
    /// Lifts every finger of the bot.
    void letGo(VirtualTouches& touches);

    /// The point the bot is heading for (for tests and reports).
    const Vector3& goal() const { return _goal; }
    /// The enemy the bot fights; null when none is in reach.
    Transform* target() const { return _target.get(); }
    /// Fire-button taps made so far, by button name.
    int taps(const std::string& button) const;

    /// The HUD's fire buttons, in the order the bot tries them.
    static constexpr const char* fireButtons[] = {"Shoot_Gun", "Release_Rocket", "Release_SelfGuidedTorpedo",
                                                  "Release_Torpedo"};

private:
    struct Probe {
        float ahead;
        float left;
        float right;
    };
    Transform* findVehicle();
    void keepFinger(int& finger, const char* control, const Vector2& offset, VirtualTouches& touches);
    void updateGoal(const Vector3& position, const Vector3& forward, float deltaTime);
    bool nearLand(const Vector3& point) const;
    /// Free distance along the horizontal direction `angle` degrees to starboard of `forward`.
    float clearance(const Vector3& position, const Vector3& forward, float angle, float range) const;
    Probe probe(const Vector3& position, const Vector3& forward, float range) const;
    /// The wanted yoke deflection, −1 (port) … 1 (starboard), and whether to back off.
    float chooseSteering(const Transform& vehicle, float speed, float deltaTime, bool& reverse);
    void lookAround(float deltaTime, VirtualTouches& touches);
    /// The nearest living enemy within reach (kept while it stays in reach and alive).
    Transform* findTarget(const Vector3& position);
    static bool isLivingEnemy(Transform* t);
    /// The nearest enemy closer than `reach`, or null.
    static Transform* nearestEnemy(const Vector3& position, float reach);
    /// The circle around the target the bot sails on.
    void fightGoal(const Vector3& position, const Transform& target);
    /// Turns the view towards the target with the look pad; returns the remaining yaw error.
    float aim(const Transform& target, float deltaTime, VirtualTouches& touches);
    void fire(const Vector3& position, const Transform& target, float aimError, float deltaTime,
              VirtualTouches& touches);
    void liftTaps(VirtualTouches& touches);
    float uniform(float lo, float hi);

    std::minstd_rand _random;
    Ref<Transform> _vehicle;
    int _throttleFinger = -1;
    int _yokeFinger = -1;
    int _lookFinger = -1;
    bool _hasHome = false;
    Vector3 _home{0, 0, 0};
    Vector3 _goal{0, 0, 0};
    float _goalAge = 0;
    /// Seconds left of a committed evasive turn, and its side (+1 starboard, −1 port).
    float _evadeTime = 0;
    float _evadeSide = 1;
    /// Seconds spent almost still with the throttle forward; seconds left of backing off.
    float _stuckTime = 0;
    float _reverseTime = 0;
    float _lookWait = 3;
    float _lookElapsed = 0;
    float _lookDuration = 0;
    Vector2 _lookFrom{0, 0};
    Vector2 _lookTo{0, 0};
    // Fighting.
    Ref<Transform> _target;
    int _aimFinger = -1;
    float _aimX = 0;
    std::vector<int> _tapFingers;
    std::map<std::string, float> _sinceTap;
    std::map<std::string, int> _taps;
    bool _tappedThisFrame = false;
    float _orbitSide = 1;
};

} // namespace iw
