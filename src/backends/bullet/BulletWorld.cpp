// The fixed step on Bullet: building bodies and colliders, taking over transforms, forces and drag,
// writing poses back, and the enter hooks of contacts that began.
#include "backends/bullet/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "backends/bullet/BulletConvert.h"
#include "backends/bullet/BulletPhysics.h"
#include "backends/bullet/BulletShapes.h"
#include "engine/World.h"
#include "platform/log.h"

namespace iw {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::ObjectTag;
using detail::PhysicsAccess;

namespace {
constexpr int kAllFilter = btBroadphaseProxy::AllFilter;
constexpr float kLinearSleepThreshold = 0.1f;  // m/s
constexpr float kAngularSleepThreshold = 0.1f; // rad/s
constexpr float kPoseTolerance = 1e-5f;
constexpr float kMinMass = 1e-7f;
// A body that moves more than this share of its smallest extent in one step is swept, so that it
// stops at the first thing in its way instead of passing through (shells are small and fast).
constexpr float kSweepShare = 0.5f;
// The swept sphere's radius as a share of half the body's smallest extent.
constexpr float kSweepRadiusShare = 0.9f;
// How far the box around a sweep reaches beyond the sphere's path, as a share of its radius and in
// metres: Bullet grows its own box by the sphere's rounding-level turn, far less than this.
constexpr float kSweepBoxShare = 1.5f;
constexpr float kSweepBoxMargin = 0.05f;
constexpr std::size_t kSweepStackDepth = 64;
// Up to this many runs of contacts are sorted in place by insertion, without a buffer.
constexpr std::size_t kInsertionSortRuns = 64;

// The matrix that the compound-child filter reads (Bullet's hook for it is a plain function).
std::array<std::uint32_t, 32> g_matrix = [] {
    std::array<std::uint32_t, 32> rows{};
    rows.fill(~0u);
    return rows;
}();

std::uint32_t layerBit(int layer) { return 1u << static_cast<unsigned>(layer & 31); }

ObjectTag* tagOf(const btCollisionObject* o) { return static_cast<ObjectTag*>(o->getUserPointer()); }

/// Whether two collision objects may touch at all (before their colliders' shapes are compared).
bool tagsMayTouch(const ObjectTag& a, const ObjectTag& b) {
    if (a.body && a.body == b.body) return false;   // parts of one body
    if (!a.body && !b.body) return false;           // static scenery never meets itself
    if (!(a.collidesWith & b.layers)) return false; // the layer matrix
    if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false; // kinematic and static solids
    return true;
}

struct LayerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectTag* a = tagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* b = tagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return !a || !b || tagsMayTouch(*a, *b);
    }
};

/// The layer matrix between the children of compound bodies.
bool childShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    const auto* a = static_cast<const ColliderRecord*>(s0->getUserPointer());
    const auto* b = static_cast<const ColliderRecord*>(s1->getUserPointer());
    return !a || !b || (g_matrix[a->layer & 31] & layerBit(b->layer)) != 0;
}

bool nearlySame(const Vector3& a, const Vector3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vector3(kPoseTolerance)));
}
bool nearlySame(const Quaternion& a, const Quaternion& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - kPoseTolerance;
}
bool isZero(const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

constexpr auto kForce = static_cast<std::size_t>(ForceMode::Force);
constexpr auto kImpulse = static_cast<std::size_t>(ForceMode::Impulse);
constexpr auto kVelocityChange = static_cast<std::size_t>(ForceMode::VelocityChange);
constexpr auto kAcceleration = static_cast<std::size_t>(ForceMode::Acceleration);

void clearAccumulated(Rigidbody& rb) {
    std::uint8_t& accumulated = PhysicsAccess::accumulated(rb);
    if (!accumulated) return;
    if (PhysicsAccess::forcesOnly(rb)) {
        // The other entries hold zeros already (and lie in further cache lines).
        PhysicsAccess::linear(rb)[kForce] = Vector3(0);
        PhysicsAccess::angular(rb)[kForce] = Vector3(0);
    } else {
        PhysicsAccess::linear(rb).fill(Vector3(0));
        PhysicsAccess::angular(rb).fill(Vector3(0));
    }
    accumulated = 0;
}

/// What a body's sums `linear` and `angular` add to its velocities `v` and `w` in a step of `dt`;
/// `fall` is gravity or zero. kForcesOnly: nothing but forces and torques was added (a hull's case), and the
/// other entries, which hold +0, are taken as that without a look at them.
template <bool kForcesOnly>
void addAccumulated(Vector3& v, Vector3& w, const std::array<Vector3, 4>& linear,
                    const std::array<Vector3, 4>& angular, const btRigidBody& body, const Vector3& fall,
                    float dt) {
    auto entry = [](const std::array<Vector3, 4>& sums, std::size_t mode) {
        return kForcesOnly && mode != kForce ? Vector3(0.0f) : sums[mode];
    };
    const float invMass = body.getInvMass();
    v += (entry(linear, kForce) * invMass + entry(linear, kAcceleration) + fall) * dt +
         entry(linear, kImpulse) * invMass + entry(linear, kVelocityChange);
    const Vector3 angularImpulse = entry(angular, kForce) * dt + entry(angular, kImpulse);
    w += toGlm(body.getInvInertiaTensorWorld() * toBt(angularImpulse)) + entry(angular, kAcceleration) * dt +
         entry(angular, kVelocityChange);
}

btTransform bodyPose(const Vector3& objectPosition, const Quaternion& objectRotation, const Vector3& com) {
    return toBt(objectPosition + objectRotation * com, objectRotation);
}

/// The shape's pose relative to the body's object: position in the object's unscaled axes.
void computeOffset(ColliderRecord& c, const Vector3& objectPosition, const Quaternion& objectRotation) {
    const Transform* t = c.collider->transform();
    Quaternion rotation = t->rotation();
    Vector3 origin = t->transformPoint(detail::colliderCenter(*c.collider)) + rotation * c.shapeOffset;
    Quaternion inverse = glm::conjugate(objectRotation);
    c.offsetPosition = inverse * (origin - objectPosition);
    c.offsetRotation = glm::normalize(inverse * rotation);
}

btTransform staticPose(const ColliderRecord& c) {
    const Transform* t = c.collider->transform();
    Quaternion rotation = t->rotation();
    return toBt(t->transformPoint(detail::colliderCenter(*c.collider)) + rotation * c.shapeOffset, rotation);
}

btVector3 axisFactors(Rigidbody::Constraints set, Rigidbody::Constraints x, Rigidbody::Constraints y,
                      Rigidbody::Constraints z) {
    return btVector3(hasConstraint(set, x) ? 0 : 1, hasConstraint(set, y) ? 0 : 1,
                     hasConstraint(set, z) ? 0 : 1);
}

/// The first solid collider that a fast body's sweep runs into, moving into its surface.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    const BodyRecord* self;
    btVector3 motion;

    SweepCollector(const BodyRecord* b, const btVector3& m) : self(b), motion(m) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* tag = tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return tag && !tag->trigger && tag->body != self && tagsMayTouch(self->solidTag, *tag);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* c = BulletWorld::colliderOf(r.m_hitCollisionObject, child);
        if (!c || !(self->solidTag.collidesWith & layerBit(c->layer))) return m_closestHitFraction;
        const btVector3 normal =
            normalInWorldSpace ? r.m_hitNormalLocal
                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (normal.dot(motion) >= 0) return m_closestHitFraction; // leaving or sliding along it
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

/// Hooks of every running component of `go`; components added or destroyed by a hook are safe.
template <class F> void forEachRunning(GameObject& go, F&& hook) {
    std::vector<Ref<Component>> components;
    components.reserve(go.components().size());
    for (const auto& c : go.components())
        components.emplace_back(c.get());
    Ref<GameObject> object(&go);
    for (const Ref<Component>& ref : components) {
        Component* c = ref.get();
        if (!object || !object->isAlive()) return;
        if (c && c->isAlive() && c->isActiveAndEnabled()) hook(*c);
    }
}

/// The objects that hear about a collider's contacts: its own, and its rigid body's when that differs.
std::vector<Ref<GameObject>> listeners(Collider& c) {
    std::vector<Ref<GameObject>> out{Ref<GameObject>(c.gameObject())};
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && rb->gameObject() != c.gameObject()) out.emplace_back(rb->gameObject());
    return out;
}
} // namespace

// ----- Life -------------------------------------------------------------------------------------

BulletWorld::BulletWorld() {
    _configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _dynamics = std::make_unique<SingleStepWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                  _configuration.get());
    // Gravity and drag are applied by integrate(), with the engine's meaning.
    _dynamics->setGravity(btVector3(0, 0, 0));
    _dynamics->setForceUpdateAllAabbs(false);
    _filter = std::make_unique<LayerFilter>();
    _dynamics->getPairCache()->setOverlapFilterCallback(_filter.get());
    gCompoundChildShapePairCallback = childShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = childShapesMayTouch;
    _matrix = Physics::layerCollisionMatrix();
    _matrixVersion = Physics::layerCollisionMatrixVersion();
    g_matrix = _matrix;
    forgetCurrent();
    _querySphereShape = std::make_unique<btSphereShape>(1.0f);
    _querySphere = std::make_unique<btCollisionObject>();
    _querySphere->setCollisionShape(_querySphereShape.get());
    _sweepShape = std::make_unique<btSphereShape>(1.0f);
}

BulletWorld::~BulletWorld() {
    forgetCurrent();
    for (auto& b : _bodies) {
        removeFromWorld(*b);
        PhysicsAccess::record(*b->rigidbody) = nullptr;
        PhysicsAccess::forgetVelocities(*b->rigidbody);
    }
    for (auto& c : _colliders) {
        if (c->object && c->object->getBroadphaseHandle()) _dynamics->removeCollisionObject(c->object.get());
        PhysicsAccess::record(*c->collider) = nullptr;
    }
    _bodies.clear();
    _colliders.clear();
}

void BulletWorld::clear() {
    _contacts.clear();
    _runs.clear();
    _touching.clear();
    _newPairs.clear();
    _graveyard.clear();
    _bodyGraveyard.clear();
}

BulletWorld* BulletWorld::of(const GameObject& go) {
    return dynamic_cast<BulletWorld*>(go.world().physics());
}

// Queries ask for the current world on every call: its backend's type is looked up once per backend.
namespace {
const PhysicsBackend* g_currentBackend = nullptr;
BulletWorld* g_currentWorld = nullptr;
} // namespace

void BulletWorld::forgetCurrent() {
    g_currentBackend = nullptr;
    g_currentWorld = nullptr;
}

BulletWorld* BulletWorld::current() {
    World* w = World::current();
    if (!w) return nullptr;
    PhysicsBackend* backend = w->physics();
    if (backend != g_currentBackend) {
        g_currentBackend = backend;
        g_currentWorld = dynamic_cast<BulletWorld*>(backend);
    }
    if (g_currentWorld) g_currentWorld->flush();
    return g_currentWorld;
}

btCollisionObject& BulletWorld::querySphere(const Vector3& center, float radius) {
    _querySphereShape->setUnscaledRadius(std::max(radius, 1e-4f));
    _querySphere->setWorldTransform(toBt(center, Quaternion(1, 0, 0, 0)));
    return *_querySphere;
}

ColliderRecord* BulletWorld::colliderOf(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape && shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        const int n = compound->getNumChildShapes();
        if (childIndex < 0 || childIndex >= n) childIndex = n == 1 ? 0 : -1;
        if (childIndex < 0) return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    return shape ? static_cast<ColliderRecord*>(shape->getUserPointer()) : nullptr;
}

// ----- Components joining and leaving -----------------------------------------------------------

void BulletWorld::addBody(Rigidbody& rb) {
    if (PhysicsAccess::record(rb)) return;
    auto record = std::make_unique<BodyRecord>();
    BodyRecord* b = record.get();
    b->world = this;
    b->rigidbody = &rb;
    b->transform = rb.transform();
    b->index = _bodies.size();
    b->dirty = false;
    PhysicsAccess::record(rb) = b;
    _bodies.push_back(std::move(record));
    markDirty(*b);
    // Colliders below may move with this body from now on.
    for (Collider* c : rb.gameObject()->getComponentsInChildren<Collider>(true))
        if (ColliderRecord* r = PhysicsAccess::record(*c)) markDirty(*r);
}

void BulletWorld::removeBody(Rigidbody& rb) {
    BodyRecord* b = PhysicsAccess::record(rb);
    if (!b) return;
    if (b->body && !b->kinematic) {
        PhysicsAccess::storedVelocity(rb) = toGlm(b->body->getLinearVelocity());
        PhysicsAccess::storedAngularVelocity(rb) = toGlm(b->body->getAngularVelocity());
    }
    removeFromWorld(*b);
    for (ColliderRecord* c : b->members) {
        c->body = nullptr;
        markDirty(*c);
    }
    _staticsStale = true;
    b->members.clear();
    b->memberPoses.clear();
    std::erase(_dirtyBodies, b);
    PhysicsAccess::record(rb) = nullptr;
    PhysicsAccess::forgetVelocities(rb);
    // Swap-remove; the record waits for the next flush (its compound may still be referenced).
    std::size_t i = b->index;
    _bodyGraveyard.push_back(std::move(_bodies[i]));
    if (i + 1 != _bodies.size()) {
        _bodies[i] = std::move(_bodies.back());
        _bodies[i]->index = i;
    }
    _bodies.pop_back();
}

void BulletWorld::bodyChanged(BodyRecord& b) { markDirty(b); }

void BulletWorld::addCollider(Collider& c) {
    if (PhysicsAccess::record(c)) return;
    auto record = std::make_unique<ColliderRecord>();
    ColliderRecord* r = record.get();
    r->world = this;
    r->collider = &c;
    r->transform = c.transform();
    r->id = c.getInstanceID();
    r->index = _colliders.size();
    r->dirty = false;
    PhysicsAccess::record(c) = r;
    _colliders.push_back(std::move(record));
    _staticsStale = true;
    markDirty(*r);
}

void BulletWorld::removeCollider(Collider& c) {
    ColliderRecord* r = PhysicsAccess::record(c);
    if (!r) return;
    if (r->object && r->object->getBroadphaseHandle()) _dynamics->removeCollisionObject(r->object.get());
    if (r->body) {
        std::erase(r->body->members, r);
        markDirty(*r->body);
    }
    std::erase(_dirtyColliders, r);
    forgetContacts(r->id);
    PhysicsAccess::record(c) = nullptr;
    std::size_t i = r->index;
    _graveyard.push_back(std::move(_colliders[i]));
    if (i + 1 != _colliders.size()) {
        _colliders[i] = std::move(_colliders.back());
        _colliders[i]->index = i;
    }
    _colliders.pop_back();
    _staticsStale = true;
}

void BulletWorld::colliderChanged(ColliderRecord& c) { markDirty(c); }

void BulletWorld::markDirty(ColliderRecord& c) {
    if (c.dirty) return;
    c.dirty = true;
    _dirtyColliders.push_back(&c);
}

void BulletWorld::markDirty(BodyRecord& b) {
    if (b.dirty) return;
    b.dirty = true;
    _dirtyBodies.push_back(&b);
}

void BulletWorld::forgetContacts(int colliderId) {
    std::erase_if(_touching,
                  [colliderId](const ContactKey& k) { return k.a == colliderId || k.b == colliderId; });
}

// ----- Building -------------------------------------------------------------------------------

bool BulletWorld::hasPendingChanges() const {
    return !_swept || !_dirtyColliders.empty() || !_dirtyBodies.empty() ||
           (_matrixVersion != Physics::layerCollisionMatrixVersion() && _matrix != Physics::layerCollisionMatrix());
}

void BulletWorld::flush() {
    // Queries flush before every look: most of the time there is nothing to do.
    if (_swept && _dirtyColliders.empty() && _dirtyBodies.empty() && _graveyard.empty() &&
        _bodyGraveyard.empty() && _matrixVersion == Physics::layerCollisionMatrixVersion())
        return;
    if (!_swept) sweepExisting();
    applyLayerMatrix();
    std::vector<ColliderRecord*> colliders;
    colliders.swap(_dirtyColliders);
    for (ColliderRecord* c : colliders) {
        c->dirty = false;
        rebuildCollider(*c);
    }
    std::vector<BodyRecord*> bodies;
    bodies.swap(_dirtyBodies);
    for (BodyRecord* b : bodies) {
        b->dirty = false;
        rebuildBody(*b);
    }
    _graveyard.clear();
    _bodyGraveyard.clear();
}

void BulletWorld::sweepExisting() {
    _swept = true;
    World* w = World::current();
    if (!w) return;
    const std::vector<GameObject*> objects = w->allObjects();
    for (GameObject* go : objects)
        for (Rigidbody* rb : go->getComponents<Rigidbody>())
            if (rb->isActiveAndEnabled()) addBody(*rb);
    for (GameObject* go : objects)
        for (Collider* c : go->getComponents<Collider>())
            if (c->isActiveAndEnabled()) addCollider(*c);
}

void BulletWorld::applyLayerMatrix() {
    if (_matrixVersion == Physics::layerCollisionMatrixVersion()) return;
    _matrixVersion = Physics::layerCollisionMatrixVersion();
    const std::array<std::uint32_t, 32> m = Physics::layerCollisionMatrix();
    if (m == _matrix) return;
    _matrix = m;
    g_matrix = m;
    // Re-adding every object drops the pairs that the matrix now forbids (with their contacts) and
    // finds the ones it now allows.
    for (auto& b : _bodies)
        refreshTags(*b);
    for (auto& c : _colliders)
        if (!c->body) refreshStaticTag(*c);
    readdEverything();
}

void BulletWorld::readdEverything() {
    for (auto& b : _bodies)
        if (b->inWorld) {
            removeFromWorld(*b);
            addToWorld(*b);
        }
    for (auto& c : _colliders)
        if (c->object && c->object->getBroadphaseHandle()) {
            _dynamics->removeCollisionObject(c->object.get());
            _dynamics->addCollisionObject(c->object.get(), kAllFilter, kAllFilter);
        }
}

BodyRecord* BulletWorld::findOwner(const Collider& c) const {
    for (Transform* t = c.transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject()->getComponents<Rigidbody>())
            if (BodyRecord* b = PhysicsAccess::record(*rb)) return b;
    return nullptr;
}

void BulletWorld::rebuildCollider(ColliderRecord& c) {
    Collider& collider = *c.collider;
    c.trigger = collider.isTrigger();
    c.layer = collider.gameObject()->layer() & 31;
    c.parent = collider.transform()->parent();
    BodyRecord* owner = findOwner(collider);
    if (owner != c.body) {
        if (c.body) {
            std::erase(c.body->members, &c);
            markDirty(*c.body);
        }
        c.body = owner;
        _staticsStale = true;
        if (owner) owner->members.push_back(&c);
    }
    if (owner) {
        markDirty(*owner);
        removeFromWorld(*owner); // it may use the old shape until it is rebuilt below
    }
    if (c.object && c.object->getBroadphaseHandle()) _dynamics->removeCollisionObject(c.object.get());
    detail::buildShape(c, collider.transform()->lossyScale(), owner != nullptr);
    c.poseVersion = collider.transform()->poseVersion();
    if (owner)
        c.object.reset();
    else
        rebuildStatic(c);
}

void BulletWorld::refreshStaticTag(ColliderRecord& c) {
    c.tag = ObjectTag{};
    c.tag.collider = &c;
    c.tag.layers = layerBit(c.layer);
    c.tag.collidesWith = _matrix[c.layer];
    c.tag.trigger = c.trigger;
}

void BulletWorld::rebuildStatic(ColliderRecord& c) {
    if (!c.shape) {
        c.object.reset();
        return;
    }
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(staticPose(c));
    refreshStaticTag(c);
    c.object->setUserPointer(&c.tag);
    _dynamics->addCollisionObject(c.object.get(), kAllFilter, kAllFilter);
    c.object->forceActivationState(ISLAND_SLEEPING);
}

void BulletWorld::refreshTags(BodyRecord& b) {
    ObjectTag solid, trigger;
    solid.body = trigger.body = &b;
    solid.dynamic = trigger.dynamic = !b.kinematic;
    trigger.trigger = true;
    for (const ColliderRecord* c : b.members) {
        if (!c->shape) continue;
        ObjectTag& t = c->trigger ? trigger : solid;
        t.layers |= layerBit(c->layer);
        t.collidesWith |= _matrix[c->layer];
    }
    b.solidTag = solid;
    b.triggerTag = trigger;
    b.solid = solid.layers != 0;
}

void BulletWorld::removeFromWorld(BodyRecord& b) {
    PhysicsAccess::maybeAsleep(*b.rigidbody) = true; // until the next step says otherwise
    if (b.body && b.body->getBroadphaseHandle()) _dynamics->removeRigidBody(b.body.get());
    if (b.triggerObject && b.triggerObject->getBroadphaseHandle())
        _dynamics->removeCollisionObject(b.triggerObject.get());
    b.inWorld = false;
}

void BulletWorld::addToWorld(BodyRecord& b) {
    PhysicsAccess::maybeAsleep(*b.rigidbody) = true;
    _dynamics->addRigidBody(b.body.get(), kAllFilter, kAllFilter);
    if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
    if (b.triggerObject) {
        _dynamics->addCollisionObject(b.triggerObject.get(), kAllFilter, kAllFilter);
        b.triggerObject->forceActivationState(DISABLE_DEACTIVATION);
    }
    b.inWorld = true;
}

void BulletWorld::rebuildBody(BodyRecord& b) {
    Rigidbody& rb = *b.rigidbody;
    btVector3 linear = toBt(PhysicsAccess::storedVelocity(rb));
    btVector3 angular = toBt(PhysicsAccess::storedAngularVelocity(rb));
    if (b.body) {
        linear = b.body->getLinearVelocity();
        angular = b.body->getAngularVelocity();
        removeFromWorld(b);
    }
    std::sort(b.members.begin(), b.members.end(),
              [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
    Transform* t = rb.transform();
    const Vector3 position = t->position();
    const Quaternion rotation = t->rotation();
    std::vector<ColliderRecord*> solids, triggers;
    b.memberPoses.clear();
    for (ColliderRecord* c : b.members) {
        c->childIndex = -1;
        c->poseVersion = c->collider->transform()->poseVersion();
        b.memberPoses.push_back({c->transform, c, c->poseVersion});
        if (!c->shape) continue;
        computeOffset(*c, position, rotation);
        (c->trigger ? triggers : solids).push_back(c);
    }
    b.kinematic = rb.isKinematic();
    const float mass = std::max(rb.mass(), kMinMass);
    const Vector3 fixedCenter = PhysicsAccess::centerOfMassOverride(rb);
    const auto props =
        detail::massProperties(solids, mass, PhysicsAccess::centerOfMassSet(rb) ? &fixedCenter : nullptr);
    b.com = props.centerOfMass;
    b.inertia = props.inertia;

    // One collider on the body's own object at its origin is used as it is; anything else is a compound.
    btCollisionShape* shape = nullptr;
    b.compound.reset();
    if (solids.empty()) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    } else if (solids.size() == 1 && nearlySame(solids[0]->offsetPosition, Vector3(0)) &&
               nearlySame(solids[0]->offsetRotation, Quaternion(1, 0, 0, 0)) &&
               nearlySame(b.com, Vector3(0))) {
        shape = solids[0]->shape.get();
        b.com = Vector3(0);
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
        for (std::size_t i = 0; i < solids.size(); ++i) {
            b.compound->addChildShape(toBt(solids[i]->offsetPosition - b.com, solids[i]->offsetRotation),
                                      solids[i]->shape.get());
            solids[i]->childIndex = static_cast<int>(i);
        }
        shape = b.compound.get();
    }

    b.turnedCom = b.writtenRotation * b.com; // the kept rotation's, for write-back

    const float bodyMass = b.kinematic ? 0.0f : mass;
    const btVector3 inertia = b.kinematic ? btVector3(0, 0, 0) : toBt(b.inertia);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(bodyMass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(bodyMass, inertia);
    }
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.body->setFlags(BT_DISABLE_WORLD_GRAVITY); // and no gyroscopic term: torques act as given
    b.body->setGravity(btVector3(0, 0, 0));
    b.body->setDamping(0, 0);
    b.body->setSleepingThresholds(kLinearSleepThreshold, kAngularSleepThreshold);
    using C = Rigidbody::Constraints;
    const C set = rb.constraints();
    const btVector3 linearFactor =
        axisFactors(set, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ);
    const btVector3 angularFactor =
        axisFactors(set, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ);
    b.body->setLinearFactor(linearFactor);
    b.body->setAngularFactor(angularFactor);
    b.unconstrained = linearFactor == btVector3(1, 1, 1) && angularFactor == btVector3(1, 1, 1);
    const btTransform pose = bodyPose(position, rotation, b.com);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->updateInertiaTensor();
    b.body->setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : linear);
    b.body->setAngularVelocity(b.kinematic ? btVector3(0, 0, 0) : angular);
    PhysicsAccess::keepVelocities(rb, *b.body);
    b.body->setUserPointer(&b.solidTag);
    if (!b.kinematic) b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);

    b.triggerCompound.reset();
    if (triggers.empty()) {
        b.triggerObject.reset();
    } else {
        b.triggerCompound = std::make_unique<btCompoundShape>(true, static_cast<int>(triggers.size()));
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            b.triggerCompound->addChildShape(toBt(triggers[i]->offsetPosition, triggers[i]->offsetRotation),
                                             triggers[i]->shape.get());
            triggers[i]->childIndex = static_cast<int>(i);
        }
        if (!b.triggerObject) b.triggerObject = std::make_unique<btCollisionObject>();
        b.triggerObject->setCollisionShape(b.triggerCompound.get());
        b.triggerObject->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
        b.triggerObject->setWorldTransform(toBt(position, rotation));
        b.triggerObject->setUserPointer(&b.triggerTag);
    }
    refreshTags(b);
    addToWorld(b);
    b.poseVersion = t->poseVersion();
    measureExtent(b);
}

void BulletWorld::measureExtent(BodyRecord& b) {
    btVector3 lo, hi;
    b.body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 extent = hi - lo;
    b.smallestExtent = std::min(extent.x(), std::min(extent.y(), extent.z()));
}

namespace {
/// The body's trigger volumes moved to its pose in Bullet.
void placeTriggers(BodyRecord& b) {
    if (!b.triggerObject) return;
    const btTransform& pose = b.body->getWorldTransform();
    const btVector3 origin = pose.getOrigin() - pose.getBasis() * toBt(b.com);
    b.triggerObject->setWorldTransform(btTransform(pose.getRotation(), origin));
}

/// The body's writtenRotation and turnedCom for `basis`, its pose in Bullet after the step;
/// false when `basis` is the one they were worked out for already.
bool updateRotation(BodyRecord& b, const btMatrix3x3& basis) {
    // More than half the bodies written back have the very basis of their last write-back (a shell
    // flies without turning, and Bullet's turn of a resting hull rounds to nothing): the rotation
    // worked out from the same bits then is the one working it out again would give, and so is the
    // centre of mass turned by it.
    bool same = true;
    for (int row = 0; row < 3 && same; ++row)
        same = std::memcmp(&b.writtenBasis[3 * row], basis[row].m_floats, 3 * sizeof(float)) == 0;
    if (same) return false;
    btQuaternion q;
    basis.getRotation(q);
    for (int row = 0; row < 3; ++row)
        std::memcpy(&b.writtenBasis[3 * row], basis[row].m_floats, 3 * sizeof(float));
    b.writtenRotation = Rotations::normalized(toGlm(q));
    b.turnedCom = b.writtenRotation * b.com;
    return true;
}

/// The body's pose after the step given to its transform.
void writeBack(BodyRecord& b) {
    if (!b.body || b.kinematic) return;
    if (!b.wasActive && !b.body->isActive()) return;
    const btTransform& pose = b.body->getWorldTransform();
    const bool turned = updateRotation(b, pose.getBasis());
    const Vector3 position = toGlm(pose.getOrigin()) - b.turnedCom;
    Transform* t = b.transform;
    // Not turned, and untouched since the last write-back, the transform holds the rotation that
    // write gave it, the one writing the same rotation again gives: only the position is new.
    if (!turned && t->poseVersion() == b.writtenStamp)
        t->setPosition(position);
    else
        t->setPositionAndRotation(position, b.writtenRotation);
    b.poseVersion = t->poseVersion();
    // The body's stamp is now the newest of all, and every member lies at or below it: each
    // member's path has that stamp as its newest too (no walk up from each collider).
    b.writtenStamp = b.poseVersion;
#ifndef NDEBUG
    for (const ColliderRecord* c : b.members)
        assert(c->transform->poseVersion() == b.writtenStamp);
#endif
    if (b.triggerObject) placeTriggers(b);
}
/// Whether nothing touched the body since its write-back (its own pose, every member's, its
/// requested moves): most steps the case, and then only its triggers need placing. `bodyVersion`
/// is its pose's.
bool untouchedSinceWriteBack(const BodyRecord& b, std::uint64_t bodyVersion) {
    if (bodyVersion != b.poseVersion || PhysicsAccess::moveRequested(*b.rigidbody)) return false;
    for (const detail::MemberPose& member : b.memberPoses) {
        const Transform* ct = member.transform;
        const std::uint64_t version = ct == b.transform ? bodyVersion : ct->poseVersion();
        if (version != std::max(member.poseVersion, b.writtenStamp)) return false;
    }
    return true;
}
} // namespace

// ----- The step -------------------------------------------------------------------------------

void BulletWorld::step(float dt) {
    if (dt <= 0) return;
    flush();
    syncFromTransforms();
    if (hasPendingChanges()) flush(); // scale changes and re-parenting found by the sync
    integrate(dt);
    _dynamics->stepSimulation(dt, 0, dt);
    // One pass over the bodies after the step, each body's new pose read while it is at hand. A
    // sweep looks only at solid bodies, which writing back does not move in Bullet.
    // Nothing but the next step (or sleep()) sends a body awake now to sleep.
    for (auto& record : _bodies) {
        stopIfFast(*record);
        writeBack(*record);
        if (!record->body) continue;
        PhysicsAccess::maybeAsleep(*record->rigidbody) = !record->body->isActive();
        PhysicsAccess::keepVelocities(*record->rigidbody, *record->body);
    }
    collectContacts();
    dispatchContacts();
}

void BulletWorld::syncFromTransforms() {
    auto syncBody = [this](BodyRecord& b) {
        if (!b.body) return;
        const std::uint64_t bodyVersion = b.transform->poseVersion();
        if (!untouchedSinceWriteBack(b, bodyVersion)) syncMoved(b, bodyVersion);
        if (b.triggerObject) placeTriggers(b);
    };
    const bool layersMoved = GameObject::layerChanges() != _layerChanges;
    _layerChanges = GameObject::layerChanges();
    if (!layersMoved) {
        // Most steps no layer changed: only the static colliders need a look, in the same order.
        if (_staticsStale) {
            _statics.clear();
            for (auto& c : _colliders)
                if (!c->body) _statics.push_back(c.get());
            _staticsStale = false;
        }
        for (ColliderRecord* c : _statics)
            syncStatic(*c);
        for (auto& b : _bodies)
            syncBody(*b);
        return;
    }
    for (auto& c : _colliders) {
        const int layer = c->collider->gameObject()->layer() & 31;
        if (layer != c->layer) {
            c->layer = layer;
            if (c->body) {
                refreshTags(*c->body);
                if (c->body->inWorld) {
                    removeFromWorld(*c->body);
                    addToWorld(*c->body);
                }
            } else if (c->object && c->object->getBroadphaseHandle()) {
                refreshStaticTag(*c);
                _dynamics->removeCollisionObject(c->object.get());
                _dynamics->addCollisionObject(c->object.get(), kAllFilter, kAllFilter);
                c->object->forceActivationState(ISLAND_SLEEPING);
            }
        }
        if (!c->body) syncStatic(*c);
    }
    for (auto& b : _bodies)
        syncBody(*b);
}

void BulletWorld::syncStatic(ColliderRecord& c) {
    Transform* t = c.transform;
    const std::uint64_t version = t->poseVersion();
    if (version == c.poseVersion) return;
    c.poseVersion = version;
    if (t->parent() != c.parent || t->lossyScale() != c.scale) {
        markDirty(c);
        return;
    }
    if (!c.object) return;
    c.object->setWorldTransform(staticPose(c));
    _dynamics->updateSingleAabb(c.object.get());
}

void BulletWorld::syncMoved(BodyRecord& b, std::uint64_t bodyVersion) {
    Rigidbody& rb = *b.rigidbody;
    Transform* t = b.transform;
    // The body's pose is read only when something moved: most bodies are written back by the last
    // step and untouched since.
    Vector3 position;
    Quaternion rotation;
    bool posed = false;
    auto readPose = [&] {
        if (posed) return;
        position = t->position();
        rotation = t->rotation();
        posed = true;
    };
    // Colliders moved against their body by game code (turrets, reparenting, scaling). The members'
    // versions are kept with the body (one look at each member's transform, none at its record).
    // (Nothing here moves a transform: the body's version is read once.)
    assert(b.memberPoses.size() == b.members.size());
    for (detail::MemberPose& member : b.memberPoses) {
        Transform* ct = member.transform;
        const std::uint64_t version = ct == t ? bodyVersion : ct->poseVersion();
        if (version == std::max(member.poseVersion, b.writtenStamp)) continue;
        member.poseVersion = version;
        ColliderRecord* c = member.collider;
        if ((ct != t && ct->parent() != c->parent) || ct->lossyScale() != c->scale) {
            markDirty(*c);
            continue;
        }
        if (ct == t || !c->shape) continue;
        const Vector3 oldPosition = c->offsetPosition;
        const Quaternion oldRotation = c->offsetRotation;
        readPose();
        computeOffset(*c, position, rotation);
        if (nearlySame(oldPosition, c->offsetPosition) && nearlySame(oldRotation, c->offsetRotation))
            continue;
        btCompoundShape* compound = c->trigger ? b.triggerCompound.get() : b.compound.get();
        if (compound && c->childIndex >= 0) {
            const Vector3 origin = c->trigger ? c->offsetPosition : c->offsetPosition - b.com;
            compound->updateChildTransform(c->childIndex, toBt(origin, c->offsetRotation));
            if (!c->trigger) measureExtent(b);
        } else {
            markDirty(b);
        }
    }
    Vector3 target;
    Quaternion targetRotation;
    const bool move = PhysicsAccess::takeMovePosition(rb, target);
    const bool turn = PhysicsAccess::takeMoveRotation(rb, targetRotation);
    if (bodyVersion != b.poseVersion || move || turn) {
        readPose();
        if (move) position = target;
        if (turn) rotation = glm::normalize(targetRotation);
        const btTransform pose = bodyPose(position, rotation, b.com);
        b.body->setWorldTransform(pose); // a kinematic body travels there during the step
        if (!b.kinematic) {
            b.body->setInterpolationWorldTransform(pose);
            b.body->activate(true);
        }
        b.body->updateInertiaTensor();
        if (move || turn) t->setPositionAndRotation(position, rotation);
        b.poseVersion = t->poseVersion();
        for (detail::MemberPose& member : b.memberPoses)
            member.poseVersion = member.transform->poseVersion();
    }
}

void BulletWorld::integrate(float dt) {
    const Vector3 gravity = Physics::gravity();
    // What the sums below come to for a body nothing was added to (a shell), worked out once: every
    // other term is a zero (a finite inverse mass or inertia tensor times zeros gives zeros, and the
    // +0 added after them makes each +0), and adding +0 again only turns a -0 into +0, as adding it
    // once here does.
    const Vector3 zero(0.0f);
    const Vector3 fallen = (zero + gravity) * dt + zero;
    const Vector3 unfallen = (zero + zero) * dt + zero;
    bool kinematic = false;
    for (auto& record : _bodies) {
        BodyRecord& b = *record;
        if (!b.body) continue;
        kinematic = kinematic || b.kinematic;
        Rigidbody& rb = *b.rigidbody;
        // The accumulators are read only when something was added (a shell gets nothing but
        // gravity); untouched, they hold zeros.
        const std::uint8_t accumulated = PhysicsAccess::accumulated(rb);
        const auto& linear = PhysicsAccess::linear(rb);
        const auto& angular = PhysicsAccess::angular(rb);
        btRigidBody& body = *b.body;
        b.wasActive = body.isActive();
        b.originBeforeStep = body.getWorldTransform().getOrigin();
        // Whether anything added would wake the body: asked only of a sleeping one.
        auto pending = [&] {
            return accumulated &&
                   (std::any_of(linear.begin(), linear.end(), [](const Vector3& v) { return !isZero(v); }) ||
                    std::any_of(angular.begin(), angular.end(), [](const Vector3& v) { return !isZero(v); }));
        };
        if (b.kinematic || (!b.wasActive && !pending())) {
            clearAccumulated(rb);
            b.velocityBeforeStep = toGlm(body.getLinearVelocity());
            continue;
        }
        if (!b.wasActive) {
            body.activate(true);
            b.wasActive = true;
        }
        Vector3 v = toGlm(body.getLinearVelocity());
        Vector3 w = toGlm(body.getAngularVelocity());
        if (accumulated) {
            const Vector3& fall = rb.useGravity() ? gravity : zero;
            if (PhysicsAccess::forcesOnly(rb))
                addAccumulated<true>(v, w, linear, angular, body, fall, dt);
            else
                addAccumulated<false>(v, w, linear, angular, body, fall, dt);
        } else {
            v += rb.useGravity() ? fallen : unfallen;
            w += zero;
        }
        v *= std::max(0.0f, 1.0f - rb.drag() * dt);
        w *= std::max(0.0f, 1.0f - rb.angularDrag() * dt);
        // A factor of one changes nothing: only a constrained body's factors are read.
        if (!b.unconstrained) {
            v *= toGlm(body.getLinearFactor());
            w *= toGlm(body.getAngularFactor());
        }
        body.setLinearVelocity(toBt(v));
        body.setAngularVelocity(toBt(w));
        b.velocityBeforeStep = v;
        clearAccumulated(rb);
    }
    _dynamics->setMayHoldKinematicBodies(kinematic);
}

void BulletWorld::stopIfFast(BodyRecord& b) {
    if (!b.body || b.kinematic || !b.wasActive || !b.solid) return;
    const btVector3 from = b.originBeforeStep, to = b.body->getWorldTransform().getOrigin();
    const btVector3 motion = to - from;
    const float smallest = b.smallestExtent;
    if (motion.length() <= kSweepShare * smallest) return;
    sweepFast(b, from, to, motion);
}

void BulletWorld::sweepFast(BodyRecord& b, const btVector3& from, const btVector3& to,
                            const btVector3& motion) {
    const float smallest = b.smallestExtent;
    const float radius = std::max(0.5f * smallest * kSweepRadiusShare, 1e-3f);
    SweepCollector sweep(&b, motion);
    // Most fast bodies are shells over open water: a box around the path that meets nothing
    // they could hit rules the sweep out (Bullet would look in the same boxes, and find nothing).
    const float grown = kSweepBoxShare * radius + kSweepBoxMargin;
    const btVector3 reach(grown, grown, grown);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const auto* proxy = static_cast<const btDbvtProxy*>(b.body->getBroadphaseHandle());
    if (!mayMeetAnything(btDbvtVolume::FromMM(lo - reach, hi + reach), sweep, proxy ? proxy->leaf : nullptr))
        return;
    btTransform pose = b.body->getWorldTransform();
    _sweepShape->setUnscaledRadius(radius);
    _dynamics->convexSweepTest(_sweepShape.get(), btTransform(pose.getRotation(), from),
                               btTransform(pose.getRotation(), to), sweep);
    if (!sweep.hasHit()) return;
    pose.setOrigin(from.lerp(to, sweep.m_closestHitFraction));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
}

bool BulletWorld::mayMeetAnything(const btDbvtVolume& box,
                                  const btCollisionWorld::ConvexResultCallback& sweep,
                                  const btDbvtNode* own) const {
    // The body's own leaf lies in the box's way, and so do its parents: most of a look from the
    // root would go down to the body itself, which the sweep never stops at. Its tree is looked at
    // from the leaf up instead, through each parent's other child (together they are the rest of
    // the tree); the other trees from their roots.
    const btDbvtNode* ownRoot = own;
    for (; ownRoot && ownRoot->parent; ownRoot = ownRoot->parent) {
        const btDbvtNode* parent = ownRoot->parent;
        if (anyInBox(parent->childs[parent->childs[0] == ownRoot ? 1 : 0], box, sweep)) return true;
    }
    for (const btDbvt& set : _broadphase->m_sets)
        if (set.m_root && set.m_root != ownRoot && anyInBox(set.m_root, box, sweep)) return true;
    return false;
}

bool BulletWorld::anyInBox(const btDbvtNode* root, const btDbvtVolume& box,
                           const btCollisionWorld::ConvexResultCallback& sweep) {
    std::array<const btDbvtNode*, kSweepStackDepth> stack;
    std::size_t n = 0;
    stack[n++] = root;
    while (n > 0) {
        const btDbvtNode* node = stack[--n];
        if (!Intersect(node->volume, box)) continue;
        if (node->isinternal()) {
            if (n + 2 > stack.size()) return true; // a tree this deep: let the sweep look
            stack[n++] = node->childs[0];
            stack[n++] = node->childs[1];
        } else if (sweep.needsCollision(static_cast<btDbvtProxy*>(node->data))) {
            return true;
        }
    }
    return false;
}

// ----- Contacts -------------------------------------------------------------------------------

void BulletWorld::collectContacts() {
    _contacts.clear();
    _runs.clear();
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // The points of one manifold nearly always name the same pair of children: looked up once.
        int index0 = 0, index1 = 0;
        ColliderRecord *first = nullptr, *second = nullptr;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (j == 0 || p.m_index0 != index0 || p.m_index1 != index1) {
                index0 = p.m_index0;
                index1 = p.m_index1;
                first = colliderOf(m->getBody0(), index0);
                second = colliderOf(m->getBody1(), index1);
            }
            ColliderRecord* a = first;
            ColliderRecord* b = second;
            if (!a || !b || a == b) continue;
            Vector3 normal = toGlm(p.m_normalWorldOnB); // from body1 towards body0
            const Vector3 point = (toGlm(p.getPositionWorldOnA()) + toGlm(p.getPositionWorldOnB())) * 0.5f;
            if (a->id > b->id) {
                std::swap(a, b);
                normal = -normal;
            }
            const ContactKey key{a->id, b->id};
            if (_runs.empty() || !(_runs.back().key == key))
                _runs.push_back({key, _contacts.size(), _contacts.size()});
            ++_runs.back().to;
            _contacts.push_back({key, a, b, point, normal, p.getDistance()});
        }
    }
    sortContacts();
    _newPairs.clear();
    std::vector<ContactKey>& touching = _touchingNext;
    touching.clear();
    for (std::size_t i = 0; i < _runs.size();) {
        std::size_t j = i + 1;
        while (j < _runs.size() && _runs[j].key == _runs[i].key)
            ++j;
        touching.push_back(_runs[i].key);
        if (!std::binary_search(_touching.begin(), _touching.end(), _runs[i].key))
            _newPairs.emplace_back(i, j);
        i = j;
    }
    _touching.swap(touching);
}

void BulletWorld::sortContacts() {
    // The runs in the order of their pairs, those of one pair in the order Bullet gave them (the
    // contacts in the order a stable sort of every point gives): a few dozen runs, sorted in place;
    // the points themselves stay where they are.
    auto before = [](const ContactRun& x, const ContactRun& y) { return x.key < y.key; };
    if (std::is_sorted(_runs.begin(), _runs.end(), before)) return;
    if (_runs.size() <= kInsertionSortRuns) {
        for (std::size_t i = 1; i < _runs.size(); ++i) {
            const ContactRun run = _runs[i];
            std::size_t j = i;
            for (; j > 0 && before(run, _runs[j - 1]); --j)
                _runs[j] = _runs[j - 1];
            _runs[j] = run;
        }
    } else {
        std::stable_sort(_runs.begin(), _runs.end(), before);
    }
}

void BulletWorld::dispatchContacts() {
    if (_newPairs.empty()) return;
    // Everything is copied first: the hooks may add, disable or destroy colliders and bodies.
    struct Began {
        Ref<Collider> a, b;
        bool trigger = false;
        std::vector<Collision::ContactPoint> points; // as seen by a
        Vector3 velocityA{0}, velocityB{0};
    };
    auto velocityOf = [](const ColliderRecord& c) {
        return c.body ? c.body->velocityBeforeStep : Vector3(0);
    };
    std::vector<Began> began;
    began.reserve(_newPairs.size());
    for (auto [from, to] : _newPairs) {
        const Contact& first = _contacts[_runs[from].from];
        Began e;
        e.a = Ref<Collider>(first.a->collider);
        e.b = Ref<Collider>(first.b->collider);
        e.trigger = first.a->trigger || first.b->trigger;
        e.velocityA = velocityOf(*first.a);
        e.velocityB = velocityOf(*first.b);
        if (!e.trigger)
            for (std::size_t r = from; r < to; ++r)
                for (std::size_t k = _runs[r].from; k < _runs[r].to; ++k)
                    e.points.push_back(
                        {_contacts[k].point, _contacts[k].normalOnA, _contacts[k].separation, e.a, e.b});
        began.push_back(std::move(e));
    }
    auto running = [](const Ref<Collider>& c) { return c && c->isAlive() && c->isActiveAndEnabled(); };
    auto collisionWith = [](Collider& other, std::vector<Collision::ContactPoint> points,
                            const Vector3& relative) {
        Collision c;
        c.collider = Ref<Collider>(&other);
        c.gameObject = Ref<GameObject>(other.gameObject());
        c.transform = Ref<Transform>(other.transform());
        c.rigidbody = Ref<Rigidbody>(other.attachedRigidbody());
        c.contacts = std::move(points);
        c.relativeVelocity = relative;
        return c;
    };
    // Each side hears of the contact while it runs itself; the other side only has to exist still
    // (it may have disabled or destroyed itself in its own hook).
    auto tellTrigger = [](const Ref<Collider>& self, const Ref<Collider>& other) {
        for (const Ref<GameObject>& go : listeners(*self)) {
            if (!go || !other) return;
            forEachRunning(*go, [&other](Component& c) {
                if (Collider* o = other.get()) c.onTriggerEnter(o);
            });
        }
    };
    auto tellCollision = [](const Ref<Collider>& self, const Collision& collision) {
        for (const Ref<GameObject>& go : listeners(*self)) {
            if (!go) return;
            forEachRunning(*go, [&collision](Component& c) { c.onCollisionEnter(collision); });
        }
    };
    for (Began& e : began) {
        if (!e.a || !e.b) continue;
        if (e.trigger) {
            if (running(e.a)) tellTrigger(e.a, e.b);
            if (running(e.b) && e.a) tellTrigger(e.b, e.a);
            continue;
        }
        std::vector<Collision::ContactPoint> mirrored = e.points;
        for (Collision::ContactPoint& p : mirrored) {
            p.normal = -p.normal;
            std::swap(p.thisCollider, p.otherCollider);
        }
        if (running(e.a))
            tellCollision(e.a, collisionWith(*e.b, std::move(e.points), e.velocityA - e.velocityB));
        if (!running(e.b) || !e.a) continue;
        const Collision forB = collisionWith(*e.a, std::move(mirrored), e.velocityB - e.velocityA);
        tellCollision(e.b, forB);
    }
}

// ----- Factory --------------------------------------------------------------------------------

std::unique_ptr<PhysicsBackend> makeBulletPhysics() {
    registerPhysicsTypes();
    return std::make_unique<BulletWorld>();
}

} // namespace iw
