#pragma once
// The physics world on Bullet: what each rigid body and collider became in Bullet, the fixed step,
// and the contact bookkeeping. Internal to the backend; game code sees platform/physics.h only.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "backends/bullet/BulletConvert.h"
#include "backends/bullet/SingleStepWorld.h"
#include "engine/PhysicsBackend.h"
#include "platform/physics.h"

namespace iw {

class BulletWorld;

namespace detail {

/// What a Bullet collision object stands for (its user pointer): the pair filter and the queries
/// read it.
struct ObjectTag {
    BodyRecord* body = nullptr;         // null: a static collider
    ColliderRecord* collider = nullptr; // a static collider's record
    std::uint32_t layers = 0;           // the layers of its colliders
    std::uint32_t collidesWith = 0;     // the layers any of them collides with
    bool trigger = false;
    bool dynamic = false; // belongs to a non-kinematic rigid body
};

/// One enabled collider in the world.
struct ColliderRecord {
    BulletWorld* world = nullptr;
    Collider* collider = nullptr;
    // The collider's transform, kept: read every step.
    Transform* transform = nullptr;
    int id = 0;                 // the collider's instance id: orders contacts
    std::size_t index = 0;      // position in the world's list
    BodyRecord* body = nullptr; // the rigid body it moves with; null: static
    bool dirty = true;          // shape or owner to be rebuilt at the next flush
    bool trigger = false;
    int layer = 0;
    std::unique_ptr<btCollisionShape> shape; // null when the geometry is empty or invalid
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::vector<float> heights;
    Vector3 shapeOffset{0, 0, 0}; // the shape's origin from the collider's centre, in its axes
    Vector3 scale{1, 1, 1};       // the lossy scale the shape was built with
    float volume = 0;             // for the centre of mass and the inertia of compound bodies
    // Static colliders own their collision object.
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag;
    // Colliders of a rigid body: pose of the shape relative to the body's object (scale not applied).
    Vector3 offsetPosition{0, 0, 0};
    Quaternion offsetRotation{1, 0, 0, 0};
    int childIndex = -1;
    std::uint64_t poseVersion = ~std::uint64_t{0};
    Transform* parent = nullptr; // the parent at the last build: re-homed when it changes
};

/// What the sync reads every step of a collider moving with a body, kept with the body.
struct MemberPose {
    Transform* transform = nullptr;
    ColliderRecord* collider = nullptr;
    std::uint64_t poseVersion = ~std::uint64_t{0};
};

/// One enabled rigid body in the world. What the passes around Bullet's step read or write every
/// step comes first, in the record's first two cache lines.
struct alignas(64) BodyRecord {
    std::unique_ptr<btRigidBody> body;
    // The body's transform, kept: read every step.
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;
    std::uint64_t poseVersion = ~std::uint64_t{0};
    // The body's stamp at its last write-back, the newest then on every member's path: a member's
    // version is the later of its own poseVersion and this (write-back need not visit members).
    std::uint64_t writtenStamp = 0;
    Vector3 com{0, 0, 0};     // centre of mass from the object's origin, object axes
    float smallestExtent = 0; // of the solid shape's box in body axes, for the fast-body sweep
    bool kinematic = false;
    bool wasActive = false;
    bool solid = false;         // has solid colliders in some layer (the fast-body sweep's test)
    bool unconstrained = false; // no axis frozen: Bullet's linear and angular factors are all one
    btVector3 originBeforeStep{0, 0, 0};
    Vector3 velocityBeforeStep{0, 0, 0};
    std::vector<MemberPose> memberPoses; // of `members`, in its order: made when the body is built
    std::unique_ptr<btCollisionObject> triggerObject;
    // Bullet's basis at the last write-back (its rows' three floats), the rotation it gave (the
    // identity's is the identity) and the centre of mass turned by that.
    std::array<float, 9> writtenBasis{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Quaternion writtenRotation{1, 0, 0, 0};
    Vector3 turnedCom{0, 0, 0};

    BulletWorld* world = nullptr;
    std::size_t index = 0;
    bool dirty = true;
    bool inWorld = false;
    std::vector<ColliderRecord*> members;      // every collider moving with it, solid or trigger
    std::unique_ptr<btCompoundShape> compound; // null when one shape is used directly
    std::unique_ptr<btEmptyShape> empty;       // a body without solid colliders
    std::unique_ptr<btCompoundShape> triggerCompound;
    ObjectTag solidTag;
    ObjectTag triggerTag;
    Vector3 inertia{1, 1, 1}; // diagonal, about the centre of mass
};

/// The backend's door into the components' private state.
struct PhysicsAccess {
    static BodyRecord*& record(Rigidbody& rb) { return rb._record; }
    static ColliderRecord*& record(Collider& c) { return c._record; }
    static Vector3& storedVelocity(Rigidbody& rb) { return rb._velocity; }
    static Vector3& storedAngularVelocity(Rigidbody& rb) { return rb._angularVelocity; }
    /// The body's velocities in the world, as Rigidbody::velocity() and angularVelocity() read them;
    /// kept after every change there (each step, and each set outside the step).
    static void keepVelocities(Rigidbody& rb, const btRigidBody& body) {
        rb._simulated = true;
        rb._bodyVelocity = toGlm(body.getLinearVelocity());
        rb._bodyAngularVelocity = toGlm(body.getAngularVelocity());
    }
    /// The body left the world: its velocities are the stored ones again.
    static void forgetVelocities(Rigidbody& rb) { rb._simulated = false; }
    static std::array<Vector3, 4>& linear(Rigidbody& rb) { return rb._linear; }
    static std::array<Vector3, 4>& angular(Rigidbody& rb) { return rb._angular; }
    /// Which entries of linear() and angular() something was added to since they were last
    /// cleared, a bit each (zero: nothing was); an entry without its bit holds +0.
    static std::uint8_t& accumulated(Rigidbody& rb) { return rb._accumulated; }
    /// Whether nothing but forces and torques (ForceMode::Force) was added: the other entries hold +0.
    static bool forcesOnly(const Rigidbody& rb) {
        constexpr auto force = static_cast<unsigned>(ForceMode::Force);
        return (rb._accumulated & ~((1u << force) | (Rigidbody::kAngularAdded << force))) == 0;
    }
    /// False only while the body is known to be awake (see Rigidbody::_maybeAsleep).
    static bool& maybeAsleep(Rigidbody& rb) { return rb._maybeAsleep; }
    static bool centerOfMassSet(const Rigidbody& rb) { return rb._centerOfMassSet; }
    static Vector3 centerOfMassOverride(const Rigidbody& rb) { return rb._centerOfMass; }
    /// Whether movePosition or moveRotation asked for a pose at the next step.
    static bool moveRequested(const Rigidbody& rb) { return rb._hasMoveTarget || rb._hasMoveRotation; }
    static bool takeMovePosition(Rigidbody& rb, Vector3& p) {
        bool had = rb._hasMoveTarget;
        p = rb._movePosition;
        rb._hasMoveTarget = false;
        return had;
    }
    static bool takeMoveRotation(Rigidbody& rb, Quaternion& q) {
        bool had = rb._hasMoveRotation;
        q = rb._moveRotation;
        rb._hasMoveRotation = false;
        return had;
    }
};

} // namespace detail

/// One collider pair in contact, keyed by the colliders' instance ids (lower first).
struct ContactKey {
    int a = 0;
    int b = 0;
    bool operator==(const ContactKey&) const = default;
    bool operator<(const ContactKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

class BulletWorld final : public PhysicsBackend {
public:
    BulletWorld();
    ~BulletWorld() override;

    /// One fixed step: flush, take over transforms, forces and drag, simulate, write poses back,
    /// dispatch the enter hooks.
    void step(float dt) override;
    /// Forgets the contacts of the last step (the objects are gone already).
    void clear() override;

    /// The backend of the world `go` lives in, or null when that world runs another one or none.
    static BulletWorld* of(const GameObject& go);
    /// The backend of the current world, flushed, or null.
    static BulletWorld* current();
    /// Drops current()'s memo of which backend is a BulletWorld (a world was made or destroyed).
    static void forgetCurrent();

    // Called by the components (see platform/physics.h).
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void bodyChanged(detail::BodyRecord& b);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(detail::ColliderRecord& c);
    /// Builds what was added or changed since the last step (before queries and mass look-ups).
    void flush();
    bool hasPendingChanges() const;

    btDiscreteDynamicsWorld& dynamics() { return *_dynamics; }
    /// The collider a contact or hit on `object` is about; `childIndex` picks a compound's child.
    static detail::ColliderRecord* colliderOf(const btCollisionObject* object, int childIndex);
    /// A sphere at `center` for overlap queries (not part of the world).
    btCollisionObject& querySphere(const Vector3& center, float radius);

private:
    struct Contact {
        ContactKey key;
        detail::ColliderRecord* a;
        detail::ColliderRecord* b;
        Vector3 point;
        Vector3 normalOnA; // towards a
        float separation;
    };
    /// Contacts [from, to) of one pair, next to each other as Bullet listed them.
    struct ContactRun {
        ContactKey key;
        std::size_t from;
        std::size_t to;
    };

    void sweepExisting();
    void applyLayerMatrix();
    void rebuildCollider(detail::ColliderRecord& c);
    void rebuildStatic(detail::ColliderRecord& c);
    void rebuildBody(detail::BodyRecord& b);
    /// The smallest extent of the body's solid shape, read by the fast-body sweep every step.
    void measureExtent(detail::BodyRecord& b);
    void removeFromWorld(detail::BodyRecord& b);
    void addToWorld(detail::BodyRecord& b);
    void refreshTags(detail::BodyRecord& b);
    void refreshStaticTag(detail::ColliderRecord& c);
    void readdEverything();
    detail::BodyRecord* findOwner(const Collider& c) const;
    void markDirty(detail::ColliderRecord& c);
    void markDirty(detail::BodyRecord& b);
    void forgetContacts(int colliderId);

    void syncFromTransforms();
    void syncStatic(detail::ColliderRecord& c);
    /// The sync of a body that game code moved, or whose members it moved, since the last step.
    void syncMoved(detail::BodyRecord& b, std::uint64_t bodyVersion);
    void integrate(float dt);
    /// Stops a body that moved further than half its smallest extent at the first thing it passed through.
    void stopIfFast(detail::BodyRecord& b);
    /// The sweep of a body that moved fast from `from` to `to` in the step.
    void sweepFast(detail::BodyRecord& b, const btVector3& from, const btVector3& to,
                   const btVector3& motion);
    /// Whether the broadphase holds anything a sweep could stop at within `box`; `own` is the swept
    /// body's leaf (the sweep never stops at the body itself), or null.
    bool mayMeetAnything(const btDbvtVolume& box, const btCollisionWorld::ConvexResultCallback& sweep,
                         const btDbvtNode* own) const;
    /// Whether the tree below `root` holds a leaf within `box` that the sweep could stop at.
    static bool anyInBox(const btDbvtNode* root, const btDbvtVolume& box,
                         const btCollisionWorld::ConvexResultCallback& sweep);
    void collectContacts();
    void sortContacts();
    void dispatchContacts();

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<SingleStepWorld> _dynamics;
    std::unique_ptr<btSphereShape> _querySphereShape;
    std::unique_ptr<btCollisionObject> _querySphere;
    std::unique_ptr<btSphereShape> _sweepShape;

    std::vector<std::unique_ptr<detail::BodyRecord>> _bodies;
    std::vector<std::unique_ptr<detail::ColliderRecord>> _colliders;
    std::vector<detail::BodyRecord*> _dirtyBodies;
    std::vector<detail::ColliderRecord*> _dirtyColliders;
    std::vector<detail::ColliderRecord*> _statics; // colliders without a body, in _colliders' order
    bool _staticsStale = true;
    std::vector<std::unique_ptr<detail::ColliderRecord>> _graveyard; // removed, shapes maybe still in use
    std::vector<std::unique_ptr<detail::BodyRecord>> _bodyGraveyard;
    std::array<std::uint32_t, 32> _matrix{};
    std::uint64_t _matrixVersion = 0;
    bool _swept = false;

    std::vector<Contact> _contacts;
    std::vector<ContactRun> _runs; // of _contacts, sorted by their pairs after collectContacts
    std::vector<ContactKey> _touching; // sorted: pairs in contact after the last step
    std::vector<ContactKey> _touchingNext;                      // kept only for its storage
    unsigned long _layerChanges = ~0ul;                         // GameObject::layerChanges() at the last sync
    std::vector<std::pair<std::size_t, std::size_t>> _newPairs; // ranges of _runs that began
};

} // namespace iw
