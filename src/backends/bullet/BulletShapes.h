#pragma once
// Building Bullet shapes from colliders, and the mass properties of compound bodies.
#include <vector>

#include "backends/bullet/BulletWorld.h"

namespace iw::detail {

/// Rebuilds `c.shape` (and its mesh data, shapeOffset and volume) from its collider at the given
/// lossy scale. `ofRigidbody` turns meshes into their convex hull and drops heightfields (logged).
/// Leaves `c.shape` null when the geometry is empty or invalid.
void buildShape(ColliderRecord& c, const Vector3& scale, bool ofRigidbody);

/// The collider's centre in its object's local, scaled axes (0 for meshes and heightfields).
Vector3 colliderCenter(const Collider& c);

struct MassProperties {
    Vector3 centerOfMass{0, 0, 0};
    Vector3 inertia{1, 1, 1};
};

/// Centre of mass (volume-weighted unless `fixedCenter` is given) and the diagonal inertia about
/// it, from the solid colliders' shapes and poses relative to the body's object.
MassProperties massProperties(const std::vector<ColliderRecord*>& solids, float mass,
                              const Vector3* fixedCenter);

} // namespace iw::detail
