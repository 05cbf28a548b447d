#pragma once
// A torpedo: a self-propelled body launched by a vehicle's torpedo release. It arms after a short
// delay, runs at the surface under its own engine and explodes on the first vehicle or obstacle it
// meets. A straight runner (Direction) keeps its launch heading; a self-guided one (Smart) turns
// towards its target while the target lies within a 35° cone ahead.
#include <functional>
#include <string>

#include "vehicles/AbstractWaterObjectScript.h"

namespace iw {

class BoxCollider;

class TorpedoScript : public AbstractWaterObjectScript {
public:
    enum class TorpedoBehaviour { Direction = 0, Smart = 1 };

    /// viewId of the launching vehicle, for the kill credit.
    int ownerId = 0;
    TorpedoBehaviour torpedoBehaviour = TorpedoBehaviour::Direction;
    /// The torpedo explodes where it is after this time.
    float maxLiveTime = 60.0f;
    float engineForceValue = 1500.0f;
    float damage = 50.0f;
    /// Delay before the torpedo is armed and kicked forward.
    float activationTime = 1.0f;
    /// Not read.
    float torpedoMaxDetectRadius = 300.0f;
    /// Explosion effects above and below 3 m depth.
    Ref<ParticleSystem> onWaterExplosion;
    Ref<ParticleSystem> underWaterExplosion;
    /// The visible hull, hidden when the torpedo explodes.
    Ref<GameObject> body;
    /// Not read.
    Vector3 direction{0, 0, 1};
    /// Target of a self-guided torpedo.
    Ref<Transform> targetTransform;
    /// The launching side's layer: the torpedo passes objects on it.
    int ignoreLayer = 0;
    /// Launch sound (the player's torpedoes only) and explosion sound.
    std::string startClip = "torpedo_launch";
    std::string explosionClip = "explosion";
    bool isExploded = false;
    float smartRotateSpeed = 3.5f;

    bool isPlayersTorpedo() const;
    bool isSmart() const { return torpedoBehaviour == TorpedoBehaviour::Smart; }

    void visitFields(FieldVisitor& v) override;
    /// At activation: the audio source; the player's (and every online) torpedo turns three times
    /// harder and has twice the engine; the collider waits for the arming.
    void awake() override;
    /// At activation: schedules the arming and the end of life, turns a guided torpedo at its target
    /// and plays the launch sound of the player's torpedoes.
    void onEnable() override;
    /// Engine and buoyancy: the torpedo is carried with 1.1 × its weight below the surface and half
    /// of it above, so it runs at the surface.
    void fixedUpdate() override;
    /// Vanishes beyond the freeze distance; guidance.
    void update() override;
    void onCollisionEnter(const Collision& collision) override;

    /// Timed call "doActivation": the collider comes on and the torpedo gets its kick.
    void doActivation();
    /// Timed call "doExplosion" (also on contact): body gone, effects, destruction 3 s later.
    void doExplosion();
    /// Timed call "doDestroy".
    void doDestroy();

    /// Where the player's torpedo hit reward goes (the coins display installs it); without one the
    /// reward is skipped.
    static void setHitRewardHandler(std::function<void(int coins)> handler);

    static constexpr float guidanceConeDegrees = 35.0f;
    static constexpr float activationKick = 100.0f;
    static constexpr float surfaceLift = 1.0f;
    static constexpr float airLift = 0.5f;
    static constexpr float submergedExtraLift = 0.1f;
    static constexpr float submergedDepth = -0.0001f;
    static constexpr float playerTurnFactor = 3.0f;
    static constexpr float playerEngineFactor = 2.0f;
    static constexpr float hitForce = 2.0f;
    static constexpr float underWaterExplosionDepth = -3.0f;
    static constexpr float destroyDelay = 3.0f;
    static constexpr float percent = 100.0f;

private:
    float strengthFactor() const;
    void payHitReward() const;
    void playClip(const std::string& clipName);
    static std::function<void(int)>& hitRewardHandler();

    Ref<AudioSource> _audio;
    Ref<BoxCollider> _collider;
};

} // namespace iw
