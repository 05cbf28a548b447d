#pragma once
// Rigid-body physics: rigid bodies, colliders, the records of contacts and hits, and the world
// queries. Everything runs on the main thread.
//
// Every physics step of the frame loop runs, in order: fixedUpdate of every component → the world
// takes over the poses that game code gave to transforms since the last step, and the colliders
// and rigid bodies added, changed or removed since then → forces, gravity and drag change the
// velocities → the simulation moves the bodies and resolves contacts → the bodies' poses are
// written to their transforms → onCollisionEnter / onTriggerEnter of the contacts that began.
//
// A rigid body moves its own object and every collider on it or on its descendants (down to a
// descendant with a rigid body of its own): they form one compound body. A collider with no rigid
// body on its object or a parent is static: it stays where its transform puts it.
//
// Units: metres, seconds, kilograms; angular velocities in radians per second about world axes.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Rigidbody;
class Collider;

namespace detail {
struct BodyRecord;
struct ColliderRecord;
struct PhysicsAccess;
} // namespace detail

/// How addForce and addTorque change a body's motion. Force and Acceleration act over the next
/// step (scaled by its duration); Impulse and VelocityChange act at once, at the next step.
/// Force and Impulse are divided by the mass (torques: by the inertia); Acceleration and
/// VelocityChange are not.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

/// Whether a query reports trigger volumes: as Physics::queriesHitTriggers() says, never, or always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

/// A body moved by the physics world. Its pose is its object's transform: game code may set the
/// transform at any time (the body is moved there before the next step); after each step the
/// world writes the body's pose back to the transform.
class alignas(64) Rigidbody final : public Component {
public:
    /// Axes along or about which the simulation does not move the body (world axes).
    enum class Constraints : int {
        None = 0,
        FreezePositionX = 1 << 1,
        FreezePositionY = 1 << 2,
        FreezePositionZ = 1 << 3,
        FreezeRotationX = 1 << 4,
        FreezeRotationY = 1 << 5,
        FreezeRotationZ = 1 << 6,
        FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
        FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
        FreezeAll = FreezePosition | FreezeRotation,
    };

    Rigidbody() = default;
    /// Leaves the physics world if it is still in it.
    ~Rigidbody() override;

    /// Kilograms, at least 1e-7 (smaller values are raised to it). Default 1.
    float mass() const { return _mass; }
    /// Rebuilds the body's mass properties before the next step.
    void setMass(float mass);
    /// Linear drag: every step the velocity is multiplied by max(0, 1 − drag × step). Default 0.
    float drag() const { return _drag; }
    void setDrag(float drag) { _drag = drag < 0 ? 0 : drag; }
    /// Angular drag, applied the same way to the angular velocity. Default 0.05.
    float angularDrag() const { return _angularDrag; }
    void setAngularDrag(float angularDrag) { _angularDrag = angularDrag < 0 ? 0 : angularDrag; }
    /// Whether Physics::gravity() accelerates the body. Default true. Switching it wakes the body,
    /// so that one resting in the air without gravity falls once gravity is on.
    bool useGravity() const { return _useGravity; }
    void setUseGravity(bool useGravity);
    /// A kinematic body is moved only by game code (its transform, movePosition, moveRotation):
    /// forces do nothing, but it pushes dynamic bodies and reports contacts. Default false.
    bool isKinematic() const { return _isKinematic; }
    void setIsKinematic(bool kinematic);
    Constraints constraints() const { return _constraints; }
    void setConstraints(Constraints constraints);

    /// The velocity of the centre of mass. Setting it takes effect at once and wakes the body;
    /// it is ignored on kinematic bodies (their velocity follows from how game code moves them).
    Vector3 velocity() const { return _simulated ? _bodyVelocity : _velocity; }
    void setVelocity(const Vector3& velocity);
    /// Radians per second about world axes.
    Vector3 angularVelocity() const { return _simulated ? _bodyAngularVelocity : _angularVelocity; }
    void setAngularVelocity(const Vector3& angularVelocity);
    /// The velocity of a world point moving with the body.
    Vector3 getPointVelocity(const Vector3& worldPoint) const;

    /// The centre of mass relative to the object's origin, in the object's axes (scale not applied).
    /// By default the volume-weighted centre of the body's solid colliders; setting it fixes it
    /// until resetCenterOfMass.
    Vector3 centerOfMass() const;
    void setCenterOfMass(const Vector3& localPoint);
    void resetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    /// The diagonal of the inertia tensor about the centre of mass, in the object's axes (kg·m²),
    /// computed from the solid colliders and the mass when the body is built.
    Vector3 inertiaTensor() const;

    /// The body's pose (its object's world pose).
    Vector3 position() const;
    Quaternion rotation() const;
    /// Moves the body to `position` at the next step. A kinematic body travels there during the
    /// step, so it pushes what lies in its way; a dynamic body is placed there.
    void movePosition(const Vector3& position);
    void moveRotation(const Quaternion& rotation);

    /// Adds a force (or impulse, acceleration, velocity change) through the centre of mass, in
    /// world axes. It takes effect at the next step and wakes the body. Ignored while kinematic.
    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force) {
        if (_isKinematic) return;
        _accumulated = static_cast<std::uint8_t>(_accumulated | (1u << static_cast<unsigned>(mode)));
        _linear[static_cast<std::size_t>(mode)] += force;
        if (_maybeAsleep) wakeUp();
    }
    /// The same with the force given in the body's own axes.
    void addRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// Adds a torque in world axes (a positive torque about the hull's up axis turns the bow to
    /// starboard).
    void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) {
        if (_isKinematic) return;
        _accumulated =
            static_cast<std::uint8_t>(_accumulated | (kAngularAdded << static_cast<unsigned>(mode)));
        _angular[static_cast<std::size_t>(mode)] += torque;
        if (_maybeAsleep) wakeUp();
    }
    void addRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// Adds a force acting at a world point: the force through the centre of mass plus the torque
    /// (point − worldCenterOfMass) × force.
    void addForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    /// An explosion at `explosionPosition` pushes the body through its centre of mass, directed
    /// from the explosion centre (lowered by `upwardsModifier` metres, which tilts the push
    /// upwards) to the point of the body's solid colliders nearest to the explosion. Its magnitude
    /// is explosionForce × (1 − distance / explosionRadius), where distance is from the explosion
    /// to that point, and nothing at or beyond the radius; a radius of 0 gives the full force at
    /// any distance.
    void addExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    /// A sleeping body is not simulated until something wakes it: a force, a velocity, a pose set
    /// by game code, or a contact with a moving body.
    bool isSleeping() const;
    void sleep();
    void wakeUp();

    /// Joins the physics world (its colliders become one body with it).
    void onEnable() override;
    /// Leaves the physics world: its colliders become static or join a rigid body further up.
    void onDisable() override;
    /// Content fields: mass, drag, angularDrag, useGravity, isKinematic, constraints.
    void visitFields(FieldVisitor& visitor) override;

private:
    friend struct detail::PhysicsAccess;
    void changed();
    static constexpr unsigned kAngularAdded = 1u << 4; // _accumulated's bit for _angular's first entry

    // What the physics world reads or writes around every step, and forces and velocity reads
    // touch, side by side at the start of the body's own cache line: one line brought in per pass.
    bool _simulated = false;
    // One bit for each entry of _linear (the low four) and of _angular (the high four) that
    // something was added to since the last step; every other entry holds +0.
    std::uint8_t _accumulated = 0;
    // False while the body is known to be awake (it was after the last step, and nothing sent it to
    // sleep since): forces added to it need not ask the physics world whether to wake it.
    bool _maybeAsleep = true;
    bool _hasMoveTarget = false;
    bool _hasMoveRotation = false;
    bool _useGravity = true;
    bool _isKinematic = false;
    float _drag = 0;
    float _angularDrag = 0.05f;
    // While the world simulates the body: its velocities there as last set or stepped, kept here
    // so that reading them needs no look into the world.
    Vector3 _bodyVelocity{0, 0, 0};
    Vector3 _bodyAngularVelocity{0, 0, 0};
    float _mass = 1;
    Constraints _constraints = Constraints::None;
    // Accumulated since the last step: force, acceleration, impulse and velocity change, linear
    // and angular.
    std::array<Vector3, 4> _linear{};
    std::array<Vector3, 4> _angular{};
    bool _centerOfMassSet = false;
    Vector3 _centerOfMass{0, 0, 0};
    // Kept while the body is out of the world, and handed over when it joins.
    Vector3 _velocity{0, 0, 0};
    Vector3 _angularVelocity{0, 0, 0};
    Vector3 _movePosition{0, 0, 0};
    Quaternion _moveRotation{1, 0, 0, 0};
    detail::BodyRecord* _record = nullptr;
};

inline Rigidbody::Constraints operator|(Rigidbody::Constraints a, Rigidbody::Constraints b) {
    return static_cast<Rigidbody::Constraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool hasConstraint(Rigidbody::Constraints set, Rigidbody::Constraints c) {
    return (static_cast<int>(set) & static_cast<int>(c)) == static_cast<int>(c);
}

/// A collision volume. Solid colliders stop each other; a trigger lets everything through and
/// reports overlaps instead (onTriggerEnter). Disabling a collider (or deactivating its object)
/// takes it out of the world at once. Its layer is its object's layer. Changes made through the
/// setters of this class and the derived ones, and changes of the object's scale, parent or
/// layer, take effect at the next step or query.
class Collider : public Component {
public:
    /// Leaves the physics world if it is still in it.
    ~Collider() override;

    bool isTrigger() const { return _isTrigger; }
    void setIsTrigger(bool trigger);
    /// The rigid body this collider moves with: the nearest enabled one on its object or a parent;
    /// null for a static collider.
    Rigidbody* attachedRigidbody() const;
    /// The point of the collider nearest to `point` (the point itself when it is inside). Meshes
    /// and heightfields answer with their bounding box.
    virtual Vector3 closestPoint(const Vector3& point) const = 0;

    /// Joins the physics world.
    void onEnable() override;
    /// Leaves the physics world.
    void onDisable() override;
    /// Content field: isTrigger (derived classes add their own).
    void visitFields(FieldVisitor& visitor) override;

protected:
    Collider() = default;
    /// Tells the physics world that the geometry changed; it is rebuilt before the next step or query.
    void changed();

private:
    friend struct detail::PhysicsAccess;
    bool _isTrigger = false;
    detail::ColliderRecord* _record = nullptr;
};

/// A box: `size` (default 1, 1, 1) around `center` (default 0), in the object's local, scaled axes.
class BoxCollider final : public Collider {
public:
    Vector3 center() const { return _center; }
    void setCenter(const Vector3& center);
    Vector3 size() const { return _size; }
    void setSize(const Vector3& size);
    Vector3 closestPoint(const Vector3& point) const override;
    /// Content fields: isTrigger, center, size.
    void visitFields(FieldVisitor& visitor) override;

private:
    Vector3 _center{0, 0, 0};
    Vector3 _size{1, 1, 1};
};

/// A sphere of `radius` (default 0.5) around `center`; scaled by the largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    Vector3 center() const { return _center; }
    void setCenter(const Vector3& center);
    float radius() const { return _radius; }
    void setRadius(float radius);
    Vector3 closestPoint(const Vector3& point) const override;
    /// Content fields: isTrigger, center, radius.
    void visitFields(FieldVisitor& visitor) override;

private:
    Vector3 _center{0, 0, 0};
    float _radius = 0.5f;
};

/// A capsule along a local axis (`direction` 0 = x, 1 = y, 2 = z; default y): `height` is the
/// whole length including both caps (default 2), `radius` the caps' radius (default 0.5).
class CapsuleCollider final : public Collider {
public:
    Vector3 center() const { return _center; }
    void setCenter(const Vector3& center);
    float radius() const { return _radius; }
    void setRadius(float radius);
    float height() const { return _height; }
    void setHeight(float height);
    int direction() const { return _direction; }
    void setDirection(int axis);
    Vector3 closestPoint(const Vector3& point) const override;
    /// Content fields: isTrigger, center, radius, height, direction.
    void visitFields(FieldVisitor& visitor) override;

private:
    Vector3 _center{0, 0, 0};
    float _radius = 0.5f;
    float _height = 2;
    int _direction = 1;
};

/// A triangle mesh in the object's local, scaled axes: static scenery such as islands. Under a rigid
/// body it acts as the convex hull of its vertices.
class MeshCollider final : public Collider {
public:
    const std::vector<Vector3>& vertices() const { return _vertices; }
    /// Three vertex indices per triangle.
    const std::vector<int>& triangles() const { return _triangles; }
    /// Replaces the mesh. Triangles with an index outside the vertices are dropped (logged).
    void setMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    Vector3 closestPoint(const Vector3& point) const override;
    /// Content fields: isTrigger, vertices, triangles.
    void visitFields(FieldVisitor& visitor) override;

private:
    std::vector<Vector3> _vertices;
    std::vector<int> _triangles;
};

/// A heightfield: `width` × `depth` samples `spacing` metres apart, sample (0, 0) at the object's
/// origin, x growing with the column and z with the row; heights[row × width + column] in metres
/// above the origin. Static scenery only (under a rigid body it is ignored, logged).
class TerrainCollider final : public Collider {
public:
    int width() const { return _width; }
    int depth() const { return _depth; }
    float spacing() const { return _spacing; }
    const std::vector<float>& heights() const { return _heights; }
    /// Replaces the heightfield. False (logged, nothing changed) unless width and depth are at least
    /// 2, spacing is positive and there are width × depth heights.
    bool setHeights(int width, int depth, float spacing, std::vector<float> heights);
    Vector3 closestPoint(const Vector3& point) const override;
    /// Content fields: isTrigger, width, depth, spacing, heights.
    void visitFields(FieldVisitor& visitor) override;

private:
    int _width = 0;
    int _depth = 0;
    float _spacing = 1;
    std::vector<float> _heights;
};

/// A solid contact that began, as seen by one of its two objects. Every reference is to the other
/// side and reads null once that is destroyed.
struct Collision {
    /// One point of the contact.
    struct ContactPoint {
        Vector3 point{0, 0, 0};
        /// Points from the other collider towards this one (the way this one is pushed).
        Vector3 normal{0, 1, 0};
        /// Distance between the surfaces; negative while they overlap.
        float separation = 0;
        Ref<Collider> thisCollider;
        Ref<Collider> otherCollider;
    };

    /// The other collider, its object, its transform and the rigid body it moves with (null for a
    /// static collider).
    Ref<Collider> collider;
    Ref<GameObject> gameObject;
    Ref<Transform> transform;
    Ref<Rigidbody> rigidbody;
    std::vector<ContactPoint> contacts;
    /// This side's velocity minus the other's, as they were before the step.
    Vector3 relativeVelocity{0, 0, 0};
};

/// The result of a ray query. Its references are weak: they read as null once the collider, its
/// object or the rigid body is destroyed, so a hit may be kept across frames.
struct RaycastHit {
    Vector3 point{0, 0, 0};
    /// The surface normal at the point, facing the ray.
    Vector3 normal{0, 0, 0};
    /// From the ray's origin to the point.
    float distance = 0;
    /// The collider hit, its transform and the rigid body it moves with (null for a static collider).
    Ref<Collider> collider;
    Ref<Transform> transform;
    Ref<Rigidbody> rigidbody;
};

/// World-wide physics settings and queries. The settings are process-wide: they hold before any
/// body exists and across scene loads. The queries see the current world as it was after the last
/// step, plus the colliders and bodies added or changed since (poses that game code moved since
/// the last step are seen after the next one).
class Physics {
public:
    static constexpr float infinity = std::numeric_limits<float>::infinity();

    /// Default (0, −9.81, 0).
    static Vector3 gravity();
    static void setGravity(const Vector3& gravity);
    /// Whether queries with QueryTriggerInteraction::UseGlobal report triggers. Default true.
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);

    /// The nearest collider on the ray from `origin` along `direction` (need not be unit length)
    /// within `maxDistance`, on a layer of `layerMask`. False, and `hit` untouched, when there is
    /// none or the direction is zero. Colliders that contain the origin may be missed.
    static bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = infinity, int layerMask = LayerMask::everything,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance = infinity,
                        int layerMask = LayerMask::everything,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider on the ray, once each (its nearest hit), nearest first.
    static std::vector<RaycastHit>
    raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = infinity,
               int layerMask = LayerMask::everything,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The nearest collider on the segment from `start` to `end`.
    static bool linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         int layerMask = LayerMask::everything,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider touching or inside the sphere, on a layer of `layerMask`, in creation order.
    /// The results are weak references: one whose collider (or object) is destroyed later reads
    /// as null, so a result kept past a destroy never dangles.
    static std::vector<Ref<Collider>>
    overlapSphere(const Vector3& center, float radius, int layerMask = LayerMask::everything,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Switches contacts between colliders on layers a and b off (ignore) or on, for the whole world,
    /// from the next step on (existing contacts between them end). Layers outside 0..31: logged, ignored.
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static bool getIgnoreLayerCollision(int a, int b);
    /// The whole matrix: bit b of rows[a] set means layers a and b collide. Made symmetric (a pair
    /// collides only when both rows say so).
    static void setLayerCollisionMatrix(const std::array<std::uint32_t, 32>& rows);
    static std::array<std::uint32_t, 32> layerCollisionMatrix();
    /// Changes whenever the matrix may have changed, so that a backend compares the matrix only then.
    static std::uint64_t layerCollisionMatrixVersion();
    /// Every layer collides with every layer again (tests, a fresh start).
    static void resetLayerCollisionMatrix();
};

/// Registers the physics components for content: Rigidbody, BoxCollider, SphereCollider,
/// CapsuleCollider, MeshCollider, TerrainCollider.
void registerPhysicsTypes();

} // namespace iw
