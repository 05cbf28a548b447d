#pragma once
// A bot that plays the local player's vehicle the way a person would: through fingers on the
// on-screen controls. It holds the throttle forward, steers the yoke towards a wandering goal
// while it keeps clear of land (rays against "Terrain" and the barriers ahead), backs off when it
// has run aground, and now and then looks around with the look pad. It reads the scene (the
// vehicle's pose and speed, ray queries) and never calls game code.
#include <random>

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
};

} // namespace iw
