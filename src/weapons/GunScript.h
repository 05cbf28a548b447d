#pragma once
// A gun turret on a vehicle: the turret yaws, its barrel elevates towards an aim point, and when it
// has reloaded and has been ordered to fire it throws one shell from each muzzle. The player's guns
// aim where the vehicle camera looks (the main gun is laid by hand in the zoom view); the computer's
// guns aim at the point their behaviour sets.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace iw {

class AudioSource;
class Rigidbody;
class ShipCameraScript;
class WaterVehicleScript;

class GunScript : public Component {
public:
    enum class Mode { Player = 0, Robot = 1 };

    // What a waiting gun reads every frame comes first, side by side after the component's own
    // fields, and then the muzzle's kept pose and path (private, below): a fleet's guns are read
    // from cold memory every frame, and spread over the object they took twice the cache lines.
    Mode mode = Mode::Robot;
    /// Seconds since the last salvo.
    float loadingTime = 3.0f;
    /// The aim point (a world point).
    Vector3 targetPosition{0, 0, 0};
    /// The order to fire; cleared by each salvo and when the vehicle's weapons are disabled.
    bool shoot = false;
    /// Muzzles, one shell each per salvo; the first is the reference for aiming.
    std::vector<Ref<Transform>> barrelOut;

private:
    /// The first muzzle's pose in its hull's frame, for a quick test of a gun that is far off its
    /// aim point; worked out again whenever anything between the muzzle and the hull moves.
    struct MuzzleInHull {
        const Transform* muzzle = nullptr;
        const Transform* hull = nullptr;
        std::uint64_t version = 0;
        // A gun found plainly off stays off while its hull has moved and turned less than these
        // from where it was then (same aim point, same e, same hull scale).
        Vector3 target{0, 0, 0};
        float e = 0;
        Vector3 hullScale{1, 1, 1};
        Vector3 hullPosition{0, 0, 0};
        Quaternion hullRotation{1, 0, 0, 0};
        float maxShift2 = 0; // squared distance the hull may move
        float maxTurn2 = 0;  // squared distance its rotation quaternion may move
        bool bounded = false;
        bool known = false; // _muzzlePose worked out for this version
    };
    mutable MuzzleInHull _muzzleInHull;
    mutable TransformPath _muzzlePath;
    // The pose itself, read only when it is worked out or the bounds are: after the path.
    struct Pose {
        Vector3 position{0, 0, 0};
        Vector3 forward{0, 0, 1};
    };
    mutable Pose _muzzlePose;

public:
    /// The gun the player lays by hand in the zoom view, whose aim point the state stream carries.
    bool isMainGun = false;
    /// Extra distance ahead of the muzzle at which shells appear.
    float distanceAdjuster = 0.0f;
    /// The elevating part.
    Ref<Transform> barrel;
    /// The hull reference for the firing arcs.
    Ref<Transform> parentTransform;
    /// Not read.
    float rotationSpeed = 1.5f;
    /// Height added to the player's aim point.
    float targetHeightDifference = 12.0f;
    /// Half-width of the firing arc about the hull's bow, degrees; 0 = no limit.
    float maxHorizontalRoattionAngle = 0.0f;
    /// Vertical limit angle, degrees; 0 = no limit.
    float maxVerticalRoattionAngle = 55.0f;
    /// Cosines of the two limits (−1.5 for no limit), computed when the gun is created.
    float maxHorizontalRotation = noLimit;
    float maxVerticalRotation = noLimit;
    /// The shell: a rigid body with a BulletScript.
    const Template* bullet = nullptr;
    float bulletVelocity = 350.0f;
    float recoilForce = 1.0f;
    float bulletSize = 1.0f;
    /// Clip played once per salvo on the gun's audio source.
    std::string fireSoundClip = "gun_small";
    /// Muzzle smoke, optional.
    const Template* fireSmoke = nullptr;
    /// The vehicle at the root of the hierarchy.
    Ref<WaterVehicleScript> waterVehicle;
    /// Degrees per second per unit of look input: x trains the turret, y elevates the barrel.
    Vector2 touchSensitivity{6, 4};

    static constexpr float noLimit = -1.5f;

    void visitFields(FieldVisitor& v) override;
    /// When created: finds the recoil body and the vehicle, computes the arc cosines and the first
    /// aim point (100 ahead of the hull reference, as a world point).
    void awake() override;
    /// Every frame: reloads, aims by mode and fires when ordered (and aligned where that counts).
    void update() override;

    /// Accepts the order to fire when the aim point lies within the horizontal arc, or when forced.
    bool startShooting(bool force);
    /// Timed call "stopAudioSource": stops the gun's audio source.
    void stopAudioSource();

    /// Whether the first muzzle points within `e` (distance of unit vectors) of the aim point.
    bool isAligned(float e) const;
    /// The horizontal arc test: cosine of the angle between the hull's bow and the aim direction.
    float horizontalArcCosine() const;
    /// Turns the turret and barrel towards targetPosition by at most one step.
    void aim();
    /// Whether the gun has reloaded since its last salvo (never without a vehicle).
    bool hasLoaded() const;
    /// One salvo, if the gun has reloaded.
    void fire();

    // Tuning of the algorithm.
    static constexpr float robotAlignment = 0.1f;
    static constexpr float playerAlignment = 1.0f;
    static constexpr float aimEpsilon = 0.01f;
    static constexpr float aimStepRadians = 0.05f;
    static constexpr float aimLerpRate = 2000.0f;
    static constexpr float handLayingRange = 2500.0f;
    static constexpr float lookDownRange = 1000.0f;
    static constexpr float lookFarRange = 10000.0f;
    static constexpr float firstAimDistance = 100.0f;
    static constexpr float recoilFactor = 0.1f;
    static constexpr float recoilRadius = 1.0f;
    static constexpr float robotSpawnAhead = 8.0f;
    static constexpr float playerSpawnAhead = 9.0f;
    static constexpr float longShotDistance = 350.0f;
    static constexpr float longShotScatter = 0.3f;
    static constexpr float verticalScatter = 0.3f;
    static constexpr float lateralScatter = 1.5f;
    static constexpr float playerExplosionVisibility = 700.0f;
    static constexpr float minCameraHeightForLowering = 1.0f;

private:
    Transform* firstMuzzle() const;
    [[gnu::always_inline]] inline bool alignedAt(const Transform& muzzle, float e) const;
    /// alignedAt once keptOff has said no. (Asked by every loaded computer gun every frame, so
    /// built into the caller, as the quick test below is.)
    [[gnu::always_inline]] inline bool alignedBeyondKept(const Transform& muzzle, float e) const;
    /// Plainly off its aim point by the muzzle's pose kept in the hull's frame.
    [[gnu::always_inline]] inline bool offTargetByPose(const Transform& muzzle, float e) const;
    bool offTargetAgain(const Transform& muzzle, float e, const Transform* hull, std::uint64_t version) const;
    void layByHand(const ShipCameraScript& camera, float dt);
    void layAtCameraPoint(const ShipCameraScript& camera);
    void throwShell(Transform& muzzle, bool cameraZoomed);
    void aimBarrel(const Vector3& t, float dt);
    void aimTurret(const Vector3& t, float dt);

    Ref<Rigidbody> _recoilBody;
    Ref<AudioSource> _audio;

    [[gnu::always_inline]] inline bool keptOff(const Transform& muzzle, float e) const;
    [[gnu::always_inline]] inline bool stillOff(const Transform& hull, float e) const;
    void keepMargin(const Transform& hull, float e, float range, float slack, float excess) const;
    // Bounds of the quick test's rounding (float, a few products deep), far above what it can be.
    static constexpr float positionSlack = 1e-5f;
    static constexpr float directionSlack = 1e-4f;
    // A margin below this is not carried across frames; the carried bounds keep a tenth in hand.
    static constexpr float boundedMarginFloor = 1e-3f;
    static constexpr float boundedShare = 0.9f;
};

} // namespace iw
