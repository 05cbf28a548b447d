#pragma once
// The core every ship and submarine carries: it creates the vehicle's behaviour, scales computer
// enemies by difficulty, smooths the behaviour's control orders, offers the shared physical terms
// (depth predicates, stabiliser and wave torques), takes damage and carries out the destruction.
// The motion itself comes from ShipScript and SubmarineScript.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "vehicles/AbstractWaterObjectScript.h"
#include "vehicles/HullFrame.h"

namespace iw {

struct Collision;
class Collider;
class GunScript;
class TorpedoScript;

class WaterVehicleScript : public AbstractWaterObjectScript {
public:
    enum class BehaviourType { Human = 0, Random = 1, Patrol = 2, Online = 3 };

    /// Reference points in the hull.
    struct Points {
        /// Periscope point (not read).
        Ref<Transform> telecope;
        /// All depth tests and buoyancy terms use this point's world height. (Last: next to the
        /// owner's other hot fields.)
        Ref<Transform> centerOfMass;
        void visitFields(FieldVisitor& v);
    };

    /// Motion and reward parameters of the template.
    struct SeaVehicleParams {
        /// Engine force at full thrust; 0 once the vehicle is dead.
        float engine = 100000.0f;
        float turnValue = 10.0f;
        /// Coins for the player who destroys this vehicle.
        int reward = 10;
        float enemyFindRadius = 500.0f;
        /// Cruising depth of computer-driven submarines.
        float recommendedDepth = 20.0f;
        bool isSubmarin = false;
        /// Rates (per second) at which the smoothed orders follow the behaviour's orders.
        float engineChangeValue = 0.1f;
        float horizontalTurnChangeValue = 0.1f;
        float verticalTurnChangeValue = 0.1f;
        void visitFields(FieldVisitor& v);
    };

    /// The weapon fit and its state. The release operations that use it come with the weapons.
    struct Weapons {
        std::vector<Ref<Transform>> torpedoGateways;
        Ref<Transform> rocketGetway;
        float torpedoLoadingInterval = 1.0f;
        float rocketLoadingInterval = 1.0f;
        float gunLoadingInterval = 1.0f;
        float gunDamage = 0.0f;
        float torpedoDamage = 0.0f;
        float smartTorpedoDamage = 0.0f;
        float rocketDamage = 0.0f;
        float gunShootingError = 0.004f;
        std::string defaultTorpedoName = "Torpedo";
        std::string smartTorpedoName = "SmartTorpedo";
        /// Share (percent) of self-guided torpedoes in the computer's torpedo sequence.
        float smartTorpedoPercent = 15.0f;
        float torpedoScaleMultiplier = 1.0f;
        float rocketScaleMultiplier = 1.0f;
        /// The guns in a fixed order (an index is a gun's number in remote calls).
        std::vector<Ref<GunScript>> guns;
        /// The computer's pending torpedo sequence.
        std::vector<std::string> weaponList;

        static constexpr int weaponListLength = 10;

        void visitFields(FieldVisitor& v);
        /// Puts every gun in player or robot mode by the vehicle's tag; a single gun is the main gun.
        void initGuns(const std::string& tag);
        /// Divides the three loading intervals and multiplies the four damages by `value`.
        void setDifficulty(float value);
        /// A fresh shuffled sequence of ten torpedo names.
        void createWeaponList();
        /// Takes the next name of the sequence (refilling an empty one); successive calls take
        /// entries alternately from the two ends of the shuffled sequence.
        std::string currentWeaponName();
        /// Stops every gun.
        void disableWeapons();
    };

    using BehaviourFactory = std::function<AbstractBehaviourScript*(GameObject&)>;
    /// How the spawn point that created a vehicle hears of its end (battle folder installs it).
    using CharacterRemovedHandler =
        std::function<void(Component& bornScript, WaterVehicleScript&, bool destroyed)>;

    // Fields set in the template (or, for behaviourType of the player's own vehicle, by the scene start).
    BehaviourType behaviourType = BehaviourType::Online;
    Weapons weapons;
    /// The spawn point that created this vehicle; null for others.
    Ref<Component> bornScript;
    /// Set on touching terrain or a barrier; cleared by the computer behaviours.
    bool isOnBarrier = false;
    /// The networking service's object on the same scene object; null offline.
    Ref<Component> networkedObject;
    /// The viewId of the vehicle credited with this one's destruction; 0 while nobody is.
    int destroyedByViewId = 0;
    // What every frame and physics step reads comes last, side by side (and next to the ship's
    // own state): the centre of mass point, the motion parameters and the smoothed orders.
    Points points;
    SeaVehicleParams seaVehicleParams;
    float currentPitch = 0.0f;
    float currentRoll = 0.0f;
    float currentThrust = 0.0f;

    void visitFields(FieldVisitor& v) override;

    /// When created: base step, networked object, difficulty scaling of battle enemies, motion effects.
    void awake() override;
    /// Before the first frame: creates the behaviour, applies the player's upgrades, sets up the guns.
    void start() override;
    /// Every frame: freezes dead or far vehicles, updates the motion effects, smooths the orders.
    void update() override;
    /// Solid contacts with terrain or barriers set isOnBarrier.
    void onCollisionEnter(const Collision& collision) override;
    /// Entering a terrain trigger sets isOnBarrier.
    void onTriggerEnter(Collider* other) override;
    /// Cancels every timed call of this component (pending doDestroy, checkPosition).
    void onDisable() override;

    // Control and motion.
    Vector3 horisontalVelocity() const;
    /// Velocity magnitude, negative when moving backwards; 0 without a rigid body.
    float speed() const;
    float horizontalSpeed() const;
    /// The id that credits kills: the network id online, the scene object's instance id otherwise.
    int viewId() const;
    void setViewId(int) {}

    /// World height of the centerOfMass point (the origin's height when the template has none).
    float centerOfMassHeight() const;
    Vector3 centerOfMassPosition() const;
    bool isOnTheWater() const;
    bool isNotDeepInTheWater() const;
    bool isDeepInTheWater() const;
    bool isVeryDeepInTheWater() const;
    bool isInvisibleDeepInTheWater() const;
    Vector3 getNosePosition() const;
    Vector3 getBackPosition() const;

    /// Righting torque: roll back to level beyond 1°, trim back to level; see the ship and submarine.
    Vector3 getStabilizatorTorque(float verticalStabilizationTorqueMultipier) const;
    /// The same for a hull whose world rotation the caller has already read.
    Vector3 getStabilizatorTorque(float verticalStabilizationTorqueMultipier,
                                  const Quaternion& rotation) const;
    /// Random rocking near the surface (none below −2).
    Vector3 getWaveInfluenceTorque() const;
    /// Always zero.
    Vector3 getWaveInfluenceForce() const;

    /// Applies a hit from a shell, torpedo or rocket.
    void explosionDamage(float damage, const Vector3& explosionPosition, float forceMultiplier,
                         int enemyLayer, int destroyerViewId);
    /// Starts the vehicle's removal `timer` seconds from now; `destoryed` tells whether in combat.
    void destrotSelf(float timer, bool destoryed);
    /// Timed call "doDestroy": destroys the scene object if it still exists.
    void doDestroy();
    void changeBehaviour(AbstractBehaviourScript* newBehaviourScript);
    /// Does nothing; kept as the vehicle's one overridable weapon hook.
    virtual void releaseBomb(const std::string& name) {}

    // Weapon releases (WaterVehicleScriptReleases.cpp). The player's fire buttons and the computer
    // behaviours decide when to fire and keep the torpedo and rocket loading intervals.
    /// Where a torpedo should run: along the camera's line of sight for the player (kept level while
    /// the camera is above water), else at the nearest enemy or far ahead.
    Vector3 getTargetForTorpedo();
    Transform* getTargetForSmartTorpedo();
    /// Only targets on the surface.
    Transform* getTargetForRocket();
    /// 20 out from a random torpedo tube (or, zoomed, from the player's camera) along the launch direction.
    Vector3 getTorpedoInitialPosition();
    /// A new, inactive torpedo from "Torpedos/" + name, scaled and armed with this vehicle's values;
    /// null (logged) when the template or its TorpedoScript is missing.
    TorpedoScript* prepareTorpedo(const std::string& torpedoResourceName);
    void releaseTorpedo();
    void releaseTorpedo(const std::string& name);
    void releaseTorpedo(const Vector3& startPosition, const Vector3& targetPosition, const std::string& name);
    void releaseSmartTorpedo();
    void releaseSmartTorpedo(Transform* target, const Vector3& startPosition, const Vector3& targetPosition,
                             const std::string& name);
    /// False when the vehicle has no launcher or there is no target (nothing is created).
    bool releaseRocket();
    bool releaseRocket(const std::string& name, Transform* armagedonTarget);
    /// Asks every gun (unforced) until bulletCount guns have accepted; returns how many did.
    int shootGuns(int bulletCount, bool force);
    /// 1 when gun `index` accepted the order to fire, else 0.
    int shootGun(int index, bool force);

    static constexpr float torpedoAimDistance = 10000.0f;
    static constexpr float torpedoStartDistance = 20.0f;

    /// Registers how the behaviour of a type is made (behaviour folders call this when registering).
    static void setBehaviourFactory(BehaviourType type, BehaviourFactory factory);
    static void setCharacterRemovedHandler(CharacterRemovedHandler handler);

    // Tuning constants of the core.
    static constexpr float easyFactor = 0.6f;
    static constexpr float mediumFactor = 1.1f;
    static constexpr float hardFactor = 1.6f;
    static constexpr float helmReturnFactor = 20.0f;
    static constexpr float deepHeight = -2.0f;
    static constexpr float veryDeepHeight = -10.0f;
    static constexpr float invisibleDeepHeight = -60.0f;
    static constexpr float noseDistance = 10.0f;
    static constexpr float explosionRadius = 30.0f;
    static constexpr float minExplosionPush = 6.0f;
    static constexpr float maxExplosionPush = 11.0f;

protected:
    /// Zeroes the engine order of a dead vehicle, or of a computer vehicle beyond the visibility
    /// distance in free roaming.
    bool isFrozen() const;
    /// The smoothed orders a step of `dt` closer to those of `b`, the behaviour.
    void smoothOrders(const AbstractBehaviourScript& b, float dt);
    /// Adds the behaviour that behaviourType names (none for a value outside the four types).
    void createBehaviour();
    void applyPlayerUpgrades();
    /// Guns on the vehicle that its `guns` list leaves out are switched off (logged once): nothing
    /// would order them, and a computer gun left running fires on its own.
    void disableUnlistedGuns();
    /// Hull parts with colliders left on "Default" join the vehicle's side layer, so that shells and
    /// torpedoes treat a hit on the superstructure as a hit on the vehicle, and a vehicle's own
    /// projectiles pass its own parts.
    void bringPartsIntoSide();
    float difficultyFactor() const;

private:
    static std::array<BehaviourFactory, 4>& behaviourFactories();
    static CharacterRemovedHandler& characterRemovedHandler();
};

} // namespace iw
