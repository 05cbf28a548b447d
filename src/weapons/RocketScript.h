#pragma once
// A rocket: a heavy strike weapon aimed at one vehicle on the surface. It fires off its launcher,
// climbs, jumps to a point high above the target, dives onto it and releases the nuclear blast.
// If the target is destroyed first, the rocket explodes wherever it is.
#include <string>

#include "game/TimerUtil.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace iw {

class AudioSource;
class Rigidbody;

class RocketScript : public Component {
public:
    enum class RocketState { start = 0, rising = 1, changeLocation = 2, falling = 3, explosion = 4 };

    /// viewId of the launching vehicle, for the kill credit.
    int ownerId = 0;
    float engineForce = 5000.0f;
    /// Durations of the start and rising states.
    float startDelay = 0.5f;
    float risingTime = 4.0f;
    /// Not read.
    float changeLocationDelay = 2.0f;
    /// Height above the target to which the rocket jumps.
    float newLocationHeight = 50.0f;
    Ref<Transform> targetTransform;
    /// Position of the launching vehicle at launch.
    Vector3 parentPosition{0, 0, 0};
    /// Not read.
    float hitRadius = 10.0f;
    float damage = 250.0f;
    std::string startClip = "rocket_launch";
    /// Not read.
    std::string explosionClip = "nuclear_blast";
    /// The launching vehicle's layer.
    int ignoreLayer = 0;
    /// Launch flash and the final explosion (the nuclear blast).
    const Template* startExplosion = nullptr;
    const Template* finalExplosion = nullptr;
    /// The rocket's body (not read).
    Ref<GameObject> body;
    RocketState currentState = RocketState::start;
    TimerUtil timer;

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: caches, and switches off collisions between the rocket's layer and
    /// the launcher's for the whole world.
    void start() override;
    /// The flight states.
    void fixedUpdate() override;
    /// Loses the target → explodes; while diving, turns towards a target within 15° of the nose.
    void update() override;
    void onCollisionEnter(const Collision& collision) override;

    /// Creates the blast where the rocket is and removes the rocket.
    void explode();

    static constexpr float startVolume = 0.45f;
    static constexpr float flashLife = 5.0f;
    static constexpr float maxLeanDegrees = 30.0f;
    static constexpr float fallPull = 0.2f;
    static constexpr float followConeDegrees = 15.0f;
    static constexpr float followRate = 0.5f;
    static constexpr float hitForce = 2.0f;

private:
    void startState();
    void risingState();
    void changeLocationState();
    void fallingState();
    void push();

    Ref<Rigidbody> _rigidbody;
    Ref<AudioSource> _audio;
    Ref<GameObject> _startExplosion;
    bool _exploded = false;
};

} // namespace iw
