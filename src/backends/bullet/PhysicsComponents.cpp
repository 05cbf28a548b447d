// The physics components: their state, and their calls into the Bullet world they joined.
#include <algorithm>
#include <cmath>
#include <limits>

#include "backends/bullet/BulletConvert.h"
#include "backends/bullet/BulletWorld.h"
#include "platform/fields.h"
#include "platform/log.h"

namespace iw {

using detail::PhysicsAccess;

namespace {
// Floor for every mass that is set or read from fields. Bullet treats a mass of zero as a static
// object, so a dynamic body must never reach it, and negative values end up here too.
constexpr float kMinMass = 1e-7f;

// Null when the component has no game object yet, or when its world does not run on Bullet. The
// component then gets no record and works on its stored fields alone.
BulletWorld* worldOf(const Component& c) {
    return c.gameObject() ? BulletWorld::of(*c.gameObject()) : nullptr;
}

float maxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }

/// The point of a box (in its own axes, around `center`) nearest to `p`.
Vector3 clampToBox(const Vector3& p, const Vector3& center, const Quaternion& rotation, const Vector3& half) {
    // The inverse rotation brings the offset into the box's axes, where each axis can be clamped
    // on its own. With half (1, 1, 1) and no rotation, an offset of (3, 0.5, 0) becomes (1, 0.5,
    // 0); a point inside comes back unchanged. `half` must not be negative, or the clamp range
    // would be inverted.
    Vector3 local = glm::conjugate(rotation) * (p - center);
    return center + rotation * glm::clamp(local, -half, half);
}

/// The point of a sphere nearest to `p`.
Vector3 clampToSphere(const Vector3& p, const Vector3& center, float radius) {
    Vector3 d = p - center;
    float length = glm::length(d);
    // The first branch also covers a point exactly at the centre, where the division would be by
    // zero. With radius 2 and an offset of (6, 0, 0), the factor 2/6 gives (2, 0, 0).
    return length <= radius ? p : center + d * (radius / length);
}

/// The world bounding box of local points, as centre and half size (axis-aligned).
Vector3 clampToBounds(const Vector3& p, const Transform& t, const std::vector<Vector3>& localPoints) {
    // Without points the box below would stay inverted (lo above hi), so the object's position
    // stands in.
    if (localPoints.empty()) return t.position();
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vector3& v : localPoints) {
        Vector3 w = t.transformPoint(v);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    // The box is aligned to the world's axes, so the result is only as close as that box: it can
    // lie off the actual surface, and a point inside the box is returned as it is.
    return glm::clamp(p, lo, hi);
}
} // namespace

// ----- Rigidbody ------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
    // The world's record holds a plain pointer to this component, which would dangle if the
    // component died while still registered.
    if (_record) _record->world->removeBody(*this);
}

void Rigidbody::onEnable() {
    if (BulletWorld* w = worldOf(*this)) w->addBody(*this);
}

void Rigidbody::onDisable() {
    if (_record) _record->world->removeBody(*this);
}

void Rigidbody::changed() {
    if (_record) _record->world->bodyChanged(*_record);
}

void Rigidbody::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("mass", _mass);
    v.field("drag", _drag);
    v.field("angularDrag", _angularDrag);
    v.field("useGravity", _useGravity);
    v.field("isKinematic", _isKinematic);
    v.field("constraints", _constraints);
    // The visitor may have written the fields directly, past setMass, so the floor is applied
    // again before the world hears of the change.
    _mass = std::max(_mass, kMinMass);
    changed();
}

void Rigidbody::setMass(float mass) {
    _mass = std::max(mass, kMinMass);
    changed();
}

void Rigidbody::setUseGravity(bool useGravity) {
    if (useGravity == _useGravity) return;
    _useGravity = useGravity;
    // Bullet does not move a sleeping body, so one that regains gravity would otherwise keep
    // hanging where it fell asleep. No rebuild is asked for here.
    wakeUp();
}

void Rigidbody::setIsKinematic(bool kinematic) {
    if (kinematic == _isKinematic) return;
    _isKinematic = kinematic;
    changed();
}

void Rigidbody::setConstraints(Constraints constraints) {
    _constraints = constraints;
    changed();
}

void Rigidbody::setVelocity(const Vector3& velocity) {
    if (_isKinematic) return;
    // A record can exist before its Bullet body does, because flush() builds it later. Until then
    // the velocity goes into the stored field.
    if (_record && _record->body) {
        _record->body->setLinearVelocity(toBt(velocity));
        _record->body->activate(true);
        // Must follow the change to the Bullet body: velocity() reads the component's copy, which
        // would otherwise show the old value until the next step.
        PhysicsAccess::keepVelocities(*this, *_record->body);
    } else {
        _velocity = velocity;
    }
}

void Rigidbody::setAngularVelocity(const Vector3& angularVelocity) {
    if (_isKinematic) return;
    if (_record && _record->body) {
        _record->body->setAngularVelocity(toBt(angularVelocity));
        _record->body->activate(true);
        PhysicsAccess::keepVelocities(*this, *_record->body);
    } else {
        _angularVelocity = angularVelocity;
    }
}

Vector3 Rigidbody::getPointVelocity(const Vector3& worldPoint) const {
    // Linear velocity plus spin cross arm, with the arm taken from the centre of mass. A spin of
    // (0, 2, 0) at an arm of (1, 0, 0) adds (0, 0, -2).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::centerOfMass() const {
    if (_record) {
        // The centre of mass is worked out when the body is built, so pending collider or mass
        // changes have to be built first. This getter can therefore trigger rebuilds.
        _record->world->flush();
        return _record->com;
    }
    return _centerOfMassSet ? _centerOfMass : Vector3(0);
}

void Rigidbody::setCenterOfMass(const Vector3& localPoint) {
    _centerOfMassSet = true;
    _centerOfMass = localPoint;
    changed();
}

void Rigidbody::resetCenterOfMass() {
    _centerOfMassSet = false;
    changed();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    const Transform* t = transform();
    // The local centre of mass is turned but not scaled by the transform.
    return t->position() + t->rotation() * centerOfMass();
}

Vector3 Rigidbody::inertiaTensor() const {
    // Zero means the body is not in a Bullet world; the tensor exists only on the record.
    if (!_record) return Vector3(0);
    _record->world->flush();
    return _record->inertia;
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::movePosition(const Vector3& position) {
    // Outside a Bullet world no step would ever pick the target up, so the transform moves at
    // once. Otherwise the pose waits for the next step, and a second call before it replaces the
    // first target.
    if (!_record) {
        transform()->setPosition(position);
        return;
    }
    _hasMoveTarget = true;
    _movePosition = position;
}

void Rigidbody::moveRotation(const Quaternion& rotation) {
    if (!_record) {
        transform()->setRotation(rotation);
        return;
    }
    _hasMoveRotation = true;
    _moveRotation = rotation;
}

void Rigidbody::addRelativeForce(const Vector3& force, ForceMode mode) {
    addForce(transform()->rotation() * force, mode);
}

void Rigidbody::addRelativeTorque(const Vector3& torque, ForceMode mode) {
    addTorque(transform()->rotation() * torque, mode);
}

void Rigidbody::addForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (_isKinematic) return;
    addForce(force, mode);
    // The turning part, as a torque (or angular impulse) of the same kind: velocity changes and
    // accelerations are turned into the impulse and force that would cause them.
    const Vector3 arm = position - worldCenterOfMass();
    // With mass 2, a velocity change of (0, 0, 3) at an arm of (1, 0, 0) is turned into the
    // impulse (0, 0, 6), giving an angular impulse of (0, -6, 0). The linear part above keeps its
    // original mode, so the mass is applied here for the torque alone.
    const bool massless = mode == ForceMode::VelocityChange || mode == ForceMode::Acceleration;
    const Vector3 torque = glm::cross(arm, massless ? force * _mass : force);
    const bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    addTorque(torque, instant ? ForceMode::Impulse : ForceMode::Force);
}

void Rigidbody::addExplosionForce(float explosionForce, const Vector3& explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
    if (_isKinematic) return;
    const Vector3 com = worldCenterOfMass();
    // The body's nearest solid point to the blast.
    Vector3 nearest = com;
    // Infinity lets the first usable collider win. If there is none, `nearest` remains the centre
    // of mass.
    float best = std::numeric_limits<float>::infinity();
    for (Collider* c : gameObject()->getComponentsInChildren<Collider>()) {
        // The search through the children also finds colliders that belong to another rigid body
        // further down; the owner test leaves those out.
        if (!c->isActiveAndEnabled() || c->isTrigger() || c->attachedRigidbody() != this) continue;
        Vector3 p = c->closestPoint(explosionPosition);
        float d = glm::length(p - explosionPosition);
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    const float distance = glm::length(nearest - explosionPosition);
    if (explosionRadius > 0 && distance >= explosionRadius) return;
    // Linear falloff: radius 10, distance 4 and force 100 give 0.6 and a push of 60. A radius of
    // zero or less means no limit and full force at any distance.
    const float falloff = explosionRadius > 0 ? 1.0f - distance / explosionRadius : 1.0f;
    // Lowering the centre tilts the push upwards. It affects the direction only, since distance
    // and falloff were taken from the real position.
    const Vector3 centre = explosionPosition - Vector3(0, upwardsModifier, 0);
    Vector3 direction = nearest - centre;
    // A blast inside a collider has itself as the nearest point, which leaves no direction when
    // there is no upwards modifier. The centre of mass is tried next, then straight up, because
    // normalizing a zero vector would give NaN.
    if (glm::length(direction) < 1e-6f) direction = com - centre;
    direction = glm::length(direction) < 1e-6f ? Vector3(0, 1, 0) : glm::normalize(direction);
    addForce(direction * (explosionForce * falloff), mode);
}

bool Rigidbody::isSleeping() const {
    return _record && _record->body && !_isKinematic && !_record->body->isActive();
}

void Rigidbody::sleep() {
    if (!_record || !_record->body || _isKinematic) return;
    // Speeds are cleared first so that the body does not resume its old motion when it wakes.
    _record->body->setLinearVelocity(btVector3(0, 0, 0));
    _record->body->setAngularVelocity(btVector3(0, 0, 0));
    // The forced variant is needed because the plain setter ignores the request on a body whose
    // deactivation is disabled.
    _record->body->forceActivationState(ISLAND_SLEEPING);
    // The flag may be false only while the body is known to be awake, so it has to be raised along
    // with the state.
    _maybeAsleep = true;
    PhysicsAccess::keepVelocities(*this, *_record->body);
}

void Rigidbody::wakeUp() {
    if (_record && _record->body && !_isKinematic && !_record->body->isActive())
        _record->body->activate(true);
}

// ----- Colliders ------------------------------------------------------------------------------

Collider::~Collider() {
    if (_record) _record->world->removeCollider(*this);
}

void Collider::onEnable() {
    if (BulletWorld* w = worldOf(*this)) w->addCollider(*this);
}

void Collider::onDisable() {
    if (_record) _record->world->removeCollider(*this);
}

void Collider::changed() {
    if (_record) _record->world->colliderChanged(*_record);
}

// Does not report the change itself: the derived overrides call changed() after their own fields,
// when the whole shape is known.
void Collider::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("isTrigger", _isTrigger);
}

void Collider::setIsTrigger(bool trigger) {
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    changed();
}

Rigidbody* Collider::attachedRigidbody() const {
    // A clean record already knows its owner from the last build. A dirty one may name an outdated
    // owner, so the hierarchy is searched instead.
    if (_record && !_record->dirty) return _record->body ? _record->body->rigidbody : nullptr;
    // Starts at the collider's own object and goes up, so the nearest enabled rigid body wins and
    // disabled ones are passed over.
    for (const Transform* t = transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject()->getComponents<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void BoxCollider::setCenter(const Vector3& center) {
    _center = center;
    changed();
}

void BoxCollider::setSize(const Vector3& size) {
    _size = size;
    changed();
}

void BoxCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("center", _center);
    v.field("size", _size);
    changed();
}

Vector3 BoxCollider::closestPoint(const Vector3& point) const {
    const Transform* t = transform();
    // The absolute value keeps mirrored objects valid for the clamp: size (2, 4, 2) with scale
    // (-1, 1, 3) gives half sizes (1, 2, 3).
    const Vector3 half = glm::abs(_size * t->lossyScale()) * 0.5f;
    return clampToBox(point, t->transformPoint(_center), t->rotation(), half);
}

void SphereCollider::setCenter(const Vector3& center) {
    _center = center;
    changed();
}

void SphereCollider::setRadius(float radius) {
    _radius = radius;
    changed();
}

void SphereCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("center", _center);
    v.field("radius", _radius);
    changed();
}

Vector3 SphereCollider::closestPoint(const Vector3& point) const {
    const Transform* t = transform();
    // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 with scale
    // (1, 2, 1) becomes 1.
    return clampToSphere(point, t->transformPoint(_center),
                         std::abs(_radius) * maxComponent(glm::abs(t->lossyScale())));
}

void CapsuleCollider::setCenter(const Vector3& center) {
    _center = center;
    changed();
}

void CapsuleCollider::setRadius(float radius) {
    _radius = radius;
    changed();
}

void CapsuleCollider::setHeight(float height) {
    _height = height;
    changed();
}

void CapsuleCollider::setDirection(int axis) {
    // The direction is used as a vector index in closestPoint, so it has to stay within 0 to 2.
    _direction = std::clamp(axis, 0, 2);
    changed();
}

void CapsuleCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("center", _center);
    v.field("radius", _radius);
    v.field("height", _height);
    v.field("direction", _direction);
    // Fields may bring in any integer, so the index range is restored here as in setDirection.
    _direction = std::clamp(_direction, 0, 2);
    changed();
}

Vector3 CapsuleCollider::closestPoint(const Vector3& point) const {
    const Transform* t = transform();
    const Vector3 scale = glm::abs(t->lossyScale());
    const int axis = _direction;
    // The radius follows the larger scale of the two axes across the capsule; for axis 1 the
    // indices are 2 and 0, that is z and x.
    const float radius = std::abs(_radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    // The height includes both round caps. Unscaled, height 2 and radius 0.5 leave half a segment
    // of 0.5, while height 0.6 would give -0.2 and is held at 0, which makes the capsule a sphere.
    const float halfSegment = std::max(0.0f, std::abs(_height) * scale[axis] * 0.5f - radius);
    Vector3 localAxis(0);
    localAxis[axis] = 1;
    const Vector3 centre = t->transformPoint(_center);
    const Vector3 along = t->rotation() * localAxis;
    // The point is projected onto the axis and held within the segment; the capsule's nearest
    // point is then that of a sphere centred there.
    const Vector3 spine =
        centre + along * std::clamp(glm::dot(point - centre, along), -halfSegment, halfSegment);
    return clampToSphere(point, spine, radius);
}

void MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    const int count = static_cast<int>(vertices.size());
    std::vector<int> kept;
    kept.reserve(triangles.size());
    std::size_t dropped = 0;
    // Adding to `i` rather than subtracting from the size avoids unsigned wrap-around for lists
    // shorter than three, and leaves out an incomplete last triple.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // One bad index drops the whole triangle: with 4 vertices, (0, 1, 4) goes because the
        // highest valid index is 3.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    if (dropped > 0 || triangles.size() % 3 != 0)
        Debug::log("MeshCollider on " + name() + ": dropped " + std::to_string(dropped) + " bad triangles");
    _vertices = std::move(vertices);
    _triangles = std::move(kept);
    changed();
}

void MeshCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("vertices", _vertices);
    v.field("triangles", _triangles);
    changed();
}

Vector3 MeshCollider::closestPoint(const Vector3& point) const {
    return clampToBounds(point, *transform(), _vertices);
}

bool TerrainCollider::setHeights(int width, int depth, float spacing, std::vector<float> heights) {
    // Writing the test as !(spacing > 0) also rejects NaN. Widening the width before multiplying
    // keeps large grids from overflowing int. All checks come before the first assignment, so a
    // refused call leaves the old terrain intact.
    if (width < 2 || depth < 2 || !(spacing > 0) ||
        heights.size() != static_cast<std::size_t>(width) * depth) {
        Debug::log("TerrainCollider on " + name() +
                   ": a heightfield needs at least 2 x 2 samples, a positive "
                   "spacing and width x depth heights");
        return false;
    }
    _width = width;
    _depth = depth;
    _spacing = spacing;
    _heights = std::move(heights);
    changed();
    return true;
}

void TerrainCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("width", _width);
    v.field("depth", _depth);
    v.field("spacing", _spacing);
    v.field("heights", _heights);
    changed();
}

Vector3 TerrainCollider::closestPoint(const Vector3& point) const {
    if (_heights.empty()) return transform()->position();
    auto [lo, hi] = std::minmax_element(_heights.begin(), _heights.end());
    // Samples sit at the ends of the intervals, so there is one interval fewer than samples: 3
    // samples at spacing 2 span 4 units.
    const float x = _spacing * static_cast<float>(_width - 1), z = _spacing * static_cast<float>(_depth - 1);
    std::vector<Vector3> corners;
    for (float cx : {0.0f, x})
        for (float cy : {*lo, *hi})
            for (float cz : {0.0f, z})
                corners.emplace_back(cx, cy, cz);
    // The eight corners of the local box, from lowest to highest height, stand in for all samples.
    // On a rotated terrain their world box can be larger than the surface needs.
    return clampToBounds(point, *transform(), corners);
}

// ----- Registration ---------------------------------------------------------------------------

void registerPhysicsTypes() {
    ComponentRegistry::add<Rigidbody>("Rigidbody");
    ComponentRegistry::add<Collider>("Collider");
    ComponentRegistry::add<BoxCollider, Collider>("BoxCollider");
    ComponentRegistry::add<SphereCollider, Collider>("SphereCollider");
    ComponentRegistry::add<CapsuleCollider, Collider>("CapsuleCollider");
    ComponentRegistry::add<MeshCollider, Collider>("MeshCollider");
    ComponentRegistry::add<TerrainCollider, Collider>("TerrainCollider");
}

} // namespace iw
